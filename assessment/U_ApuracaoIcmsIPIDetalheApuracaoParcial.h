#pragma once
// A partial assessment of a month ("Apuração Parcial"): its period and own ICMS payment data, its run
// through the database steps on the partial's days, its ICMS/IPI result and its ICMS-ST and DIFAL
// rows per state with their payment data, and the entries behind each figure. The row edited is the
// workbench's current partial row; the month is the workbench's own row.

#include "frame/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/StdControls.h"

#include <string>

class TF_ApuracaoIcmsIPIDetalhe;

class TF_ApuracaoIcmsIPIDetalheApuracaoParcial : public TF_DetailGrid5 {
public:
    explicit TF_ApuracaoIcmsIPIDetalheApuracaoParcial(ui::Component* owner);
    ~TF_ApuracaoIcmsIPIDetalheApuracaoParcial() override;
    std::string ClassName() const override { return "TF_ApuracaoIcmsIPIDetalheApuracaoParcial"; }

    // Header.
    ui::Panel* pnlCabecalho;
    ui::DBText* DBTextIdApuracaoPrincipal;
    ui::DBText* DBTextIdApuracaoParcial;
    ui::DBDateEdit* dtpDataInicial;
    ui::DBDateEdit* dtpDataFinal;
    ui::Button* btnApurar;
    ui::Button* btnImprimirApuracao;
    ui::DBText* DBTextDataApuracao;
    ui::DBText* DBTextUsuarioApuracao;
    // "Resultado da Apuração": ICMS and IPI side by side, then ICMS-ST and DIFAL per state.
    ui::GroupBox* GrpResultado;
    ui::Panel* pnlResultado;
    ui::DBLookupCombo* rcbCodigoObrigacaoIcms;
    ui::DBEdit* dbeCodigoReceita;
    ui::DBDateEdit* ddeDataVencimentoIcms;
    ui::Label *Label15, *Label16, *Label1, *Label2, *Label10, *Label4;
    ui::Label *Label17, *Label18, *Label20, *Label21, *Label22;
    ui::PageControl* PgcImpostos;
    ui::TabSheet* tbsICMSST;
    ui::DBCtrlGrid* dcgICMSST;
    ui::TabSheet* tbsDIFAL;
    ui::DBCtrlGrid* dcgDIFAL;
    // The first state panel's payment controls (later panels' carry a "_n" suffix); null without rows.
    ui::ComboBox* rcbCodigoObrigacaoSt() { return Find<ui::ComboBox>("rcbCodigoObrigacaoSt"); }
    ui::Edit* dbeCodigoReceitaSt() { return Find<ui::Edit>("dbeCodigoReceitaSt"); }
    ui::DateEdit* ddeDataVencimentoST() { return Find<ui::DateEdit>("ddeDataVencimentoST"); }
    ui::ComboBox* cmbCodigoObrigadoDIFAL() { return Find<ui::ComboBox>("cmbCodigoObrigadoDIFAL"); }
    ui::Edit* edtCodigoReceitaDIFAL() { return Find<ui::Edit>("edtCodigoReceitaDIFAL"); }
    ui::DateEdit* edtDataVencimentoDIFAL() { return Find<ui::DateEdit>("edtDataVencimentoDIFAL"); }

    db::Query QryResumo{"Data_Base"};
    db::DataSource dsResumo{QryResumo};
    db::Query Q_ResumoIcmsST{"Data_Base"};
    db::DataSource DS_ResumoIcmsST{Q_ResumoIcmsST};
    db::UpdateSql upd_ResumoST;
    db::Query Q_ResumoDIFAL{"Data_Base"};
    db::DataSource DS_ResumoDIFAL{Q_ResumoDIFAL};
    db::UpdateSql upd_ResumoDIFAL;
    db::Query Q_TabelaObrigacaoIcms{"Data_Base"};
    db::DataSource DS_TabelaObrigacaoIcms{Q_TabelaObrigacaoIcms};

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    virtual void btnApurarClick(ui::Object* Sender);
    virtual void btnImprimirApuracaoClick(ui::Object* Sender);
    void AtualizaResumosParcial();
    void AtivaDesativaCampos(std::string Tipo, bool ativa);
    void GravaAtualizaApuracaoIcmsST();
    void GravaAtualizaApuracaoDIFAL();
    // The ICMS result of the summary copied into the partial row.
    void CopiaResultadoIcms();
    // The summary bound from the partial row (from the date edits, company and id 0, while it is new).
    void reabreResumo();

private:
    TF_ApuracaoIcmsIPIDetalhe& bancada() const;
    double idParcial() const;
    void ApurarIcmsSTParcial(int idApuracao);
    void ApurarDIFALParcial(int idApuracao);
    void GravaApuracaoIPIParcial(int idApuracao, text::DateTime dataApuracao);
    void CarregaObrigacoesCombo(ui::ComboBox* combo);
    void montaResultado();
    void montaPainelEstado(ui::DBCtrlGrid& grade, ui::Panel* painel, int linha, const std::string& imposto);
    void reabreEstado(db::Query& q);
    // The entries of a figure ("Detalhes"): the list of the tax kind and figure, of the partial or of
    // the state panel's row; the panel's query read again afterwards.
    void AbreLancamentos(const std::string& Tipo, const std::string& Detalhe, db::Query* estado, int linha);

    TF_ApuracaoIcmsIPIDetalhe* bancada_;
};

// The workbench's partial assessment form, created with it.
extern TF_ApuracaoIcmsIPIDetalheApuracaoParcial* F_ApuracaoIcmsIPIDetalheApuracaoParcial;
