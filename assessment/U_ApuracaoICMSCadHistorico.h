#pragma once
// The adjustment entries behind one figure of a month ("Detalhes"): the entries of the figure's tax
// kind whose adjustment code has the code kind, reversal and extra-assessment flags the figure
// counts. The clerk creates, changes and deletes them through the entry editor, while the month is
// open.

#include "frame/C_EntryGrid5.h"
#include "platform/ui/Grid.h"

#include <string>

class TF_ApuracaoICMSInserirCadHistorico;

// What a figure counts: the code kind ("D", "C", "E"), reversal and extra-assessment flags, from the
// words of the figure's text in the order the list tests them.
struct FiguraAjuste {
    std::string tipo;
    int estorno = 0;
    int extraApuracao = 0;
};
FiguraAjuste ClassificaFigura(const std::string& detalhe);

class TF_ApuracaoICMSCadHistorico : public TF_EntryGrid5 {
public:
    TF_ApuracaoICMSCadHistorico(ui::Component* owner, std::string Tipo, std::string Detalhe, int CodigoEmpresa,
                                int IdApuracao, int Parcial);
    ~TF_ApuracaoICMSCadHistorico() override;
    std::string ClassName() const override { return "TF_ApuracaoICMSCadHistorico"; }

    ui::DBGrid* dbgrid_Pricipal;

    std::string vTipo;
    std::string vDetalhe;
    int vCodigoEmpresa = 0;
    int vIdApuracao = 0;
    int vParcial = 0;
    // The item table the list reads ("ICMS", "IPI", "ST" or "DIFAL", which also serves FCP).
    std::string vTabela;

    // The editor of this list's entries, created with it.
    TF_ApuracaoICMSInserirCadHistorico* Editor = nullptr;

    virtual void B_NovoClick(ui::Object* Sender);
    void B_AlteraClick(ui::Object* Sender) override;
    void B_ExcluiClick(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void FormDestroy(ui::Object* Sender) override;
    void MainTableAfterOpen(db::Query& DataSet) override;
    virtual void MainTableNewRecord(db::Query& DataSet);
    virtual void MainTableBeforePost(db::Query& DataSet);
    virtual void MainTableBeforeDelete(db::Query& DataSet);
    virtual void dbgrid_PricipalCellClick(ui::Object* Sender);
    virtual void dbgrid_PricipalKeyUp(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void dbgrid_PricipalDblClick(ui::Object* Sender);

    // The month the list's entries belong to (for ST, DIFAL and FCP, the owner of the state row).
    int IdApuracaoIcms();
    // The current row is a document's adjustment (C197, D197) the figure counts, not an entry.
    bool AjusteDeDocumento();

private:
    bool ApuracaoAberta(int IdApuracao, int CodigoEmpresa);
    void AtualizaBotoesEdicao();
    [[noreturn]] void fechada();
};

// The list being shown; the entry editor reads it.
extern TF_ApuracaoICMSCadHistorico* F_ApuracaoICMSCadHistorico;

// Shows the entries list modally under the global instance, which is cleared and the window released
// afterwards, also when it fails.
void MostraLancamentos(const std::string& Tipo, const std::string& Detalhe, int CodigoEmpresa, int IdApuracao,
                       int Parcial);
