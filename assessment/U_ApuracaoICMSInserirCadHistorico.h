#pragma once
// The editor of one adjustment entry of the entries list: its code (checked against the codes the
// list's figure counts), observation, value and, for ICMS codes, the EFD adjustment code and the
// sub-item; for ICMS entries the reimbursement lines of certain sub-items, the additional
// information and the documents the entry refers to. The entry is the list's current row.

#include "frame/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <string>

class TF_ApuracaoICMSInserirCadHistorico : public TF_DetailGrid5 {
public:
    TF_ApuracaoICMSInserirCadHistorico(ui::Component* owner, std::string Tipo, std::string Detalhe, int CodigoEmpresa,
                                       int IdApuracao);
    ~TF_ApuracaoICMSInserirCadHistorico() override;
    std::string ClassName() const override { return "TF_ApuracaoICMSInserirCadHistorico"; }

    std::string vDetalhe;
    std::string vTipoApuracao;
    std::string vTipo;
    int vEstorno = 0;
    int vCodigoEmpresa = 0;
    int vIdApuracao = 0;
    std::string SQLConsulta;
    std::string SQLHistorico;
    std::string Tipo_Tabela;
    int CodSubItem = 0;

    ui::Label* lblCodigo;
    ui::DBEdit* edt_Codigo;
    ui::SpeedButton* b_Historico;
    ui::DBText* txt_DescricaoHistorico;
    ui::Label* lblObservacao;
    ui::DBMemo* memo_Observacao;
    ui::Label* lblValor;
    ui::DBEdit* edt_Valor;
    ui::Label* lblCodAjuste;
    ui::DBEdit* edtCodAjuste;
    ui::Label* lblSubItem;
    ui::DBText* txtSubItem;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabRessarcimento;
    ui::TabSheet* TabInfoAdicional;
    ui::TabSheet* TabDocumentos;
    // "Ressarcimento".
    ui::GroupBox* GroupBox1;
    ui::DBEdit* edt_IE;
    ui::DBEdit* edt_NF;
    ui::DBDateEdit* dte_Inicial;
    ui::DBDateEdit* dte_Final;
    ui::DBEdit* edt_ValorRessarcimento;
    ui::DBEdit* edt_CodAutorizacao;
    ui::SpeedButton* B_Adiciona;
    ui::SpeedButton* B_Exclui;
    ui::SpeedButton* B_GravaRessarcimento;
    ui::DBGrid* DBGrid1;
    ui::Label* Label8;
    // "Informações Adicionais" and "Documentos".
    ui::Grid* CXG_InfoAdicional;
    ui::TableView* CXG_InfoAdicionalDBTableView1;
    ui::SpeedButton* B_AddInfo;
    ui::SpeedButton* B_AlteraInfo;
    ui::SpeedButton* B_ExcluiInfo;
    ui::Grid* cxGridDocumentos;
    ui::TableView* cxGridDocumentosDBTableView1;
    ui::SpeedButton* B_AddDoc;
    ui::SpeedButton* B_AlteraDoc;
    ui::SpeedButton* B_RemoveDoc;

    db::Query Q_Historico{"Data_Base"};
    db::DataSource DS_Historico{Q_Historico};
    db::Query Q_Ressarcimento{"Data_Base"};
    db::DataSource DS_Ressarcimento{Q_Ressarcimento};
    db::UpdateSql UPD_Ressarcimento;
    db::Query Q_Adicional{"Data_Base"};
    db::DataSource DS_Adicional{Q_Adicional};
    db::UpdateSql UPD_Adicional;
    db::Query Q_Documentos{"Data_Base"};
    db::DataSource DS_Documentos{Q_Documentos};
    db::UpdateSql UPD_Documentos;

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void FormClose(ui::Object* Sender, ui::CloseAction& Action) override;
    virtual void edt_CodigoExit(ui::Object* Sender);
    virtual void edt_CodigoKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void b_HistoricoClick(ui::Object* Sender);
    virtual void edt_ValorEnter(ui::Object* Sender);
    virtual void B_AdicionaClick(ui::Object* Sender);
    virtual void B_GravaRessarcimentoClick(ui::Object* Sender);
    virtual void B_ExcluiClick(ui::Object* Sender);
    virtual void Q_RessarcimentoAfterOpen(db::Query& DataSet);
    virtual void Q_RessarcimentoAfterInsert(db::Query& DataSet);
    virtual void Q_RessarcimentoBeforePost(db::Query& DataSet);

    // "Informações Adicionais" and "Documentos".
    virtual void B_AddInfoClick(ui::Object* Sender);
    virtual void B_AlteraInfoClick(ui::Object* Sender);
    virtual void B_ExcluiInfoClick(ui::Object* Sender);
    virtual void CXG_InfoAdicionalDBTableView1CellDblClick(ui::Object* Sender);
    virtual void B_AddDocClick(ui::Object* Sender);
    virtual void B_AlteraDocClick(ui::Object* Sender);
    virtual void B_RemoveDocClick(ui::Object* Sender);
    virtual void cxGridDocumentosDBTableView1CellDblClick(ui::Object* Sender);
    virtual void Q_AdicionalAfterInsert(db::Query& DataSet);
    virtual void Q_DocumentosBeforeOpen(db::Query& DataSet);
    virtual void Q_DocumentosAfterInsert(db::Query& DataSet);
    virtual void Q_DocumentosBeforePost(db::Query& DataSet);

    // The code is one the list's figure counts.
    bool HistoricoValido(double codigo);
    // The entry being edited: the list's current row.
    db::Query& Entrada() const;
    // Writes the entry being edited through the list's statements and goes on editing it, so that
    // what hangs on it has a row to refer to.
    void GravaEntrada();

private:
    bool OrigemPermiteDetalhes(double idItem);
    double idEntrada() const;
    void abreDetalhes();
    // The reimbursement edits: enabled in the window colour, or locked and greyed (and cleared).
    void campoRessarcimento(ui::Edit* campo, bool editavel, bool limpa = false);
    void travaRessarcimento();
    void colunasRessarcimento(const std::string& tabela);
};

// The editor of the list being shown.
extern TF_ApuracaoICMSInserirCadHistorico* F_ApuracaoICMSInserirCadHistorico;
