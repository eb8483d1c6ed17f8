#pragma once
// A fiscal document an ICMS adjustment entry refers to, edited on the entry editor's document row,
// with the materials of the document and their shares of the entry's value; the items are written as
// they are added, changed or removed.

#include "frame/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"

class TF_ApuracaoICMSInserirCadHistorico;

class TF_ApuracaoICMSInserirDocumentos : public TF_DetailGrid5 {
public:
    explicit TF_ApuracaoICMSInserirDocumentos(ui::Component* owner);
    std::string ClassName() const override { return "TF_ApuracaoICMSInserirDocumentos"; }

    ui::DBEdit* DBEDocumento;
    ui::DBRadioGroup* DBRDG_Tipo;
    ui::Label* lblEmitente;
    ui::DBEdit* DBEEmitente;
    ui::SpeedButton* B_Emitente;
    ui::DBText* DBTEmitente;
    ui::DBEdit* DBESerie;
    ui::DBEdit* DBESubSerie;
    ui::DBEdit* DBEModelo;
    ui::SpeedButton* B_Modelo;
    ui::DBText* DBTModelo;
    ui::DBDateEdit* CXD_Emissao;
    ui::DBEdit* DBEChaveAcesso;
    ui::Grid* CXG_Itens;
    ui::TableView* CXG_ItensDBTableView1;
    ui::Column* CXG_ItensDBTableView1Column1;
    ui::Column* CXG_ItensDBTableView1Column2;
    ui::Column* CXG_ItensDBTableView1Column3;
    ui::SpeedButton* B_Add;
    ui::SpeedButton* B_Remove;

    db::Query Q_Itens{"Data_Base"};
    db::DataSource DS_Itens{Q_Itens};
    db::UpdateSql UPD_Itens;

    void FormShow(ui::Object* Sender) override;
    virtual void DBRDG_TipoClick(ui::Object* Sender);
    virtual void B_EmitenteClick(ui::Object* Sender);
    virtual void DBEEmitenteExit(ui::Object* Sender);
    virtual void B_ModeloClick(ui::Object* Sender);
    virtual void DBEModeloExit(ui::Object* Sender);
    virtual void B_AddClick(ui::Object* Sender);
    virtual void B_RemoveClick(ui::Object* Sender);
    void B_GravaClick(ui::Object* Sender) override;
    void B_SairClick(ui::Object* Sender) override;
    virtual void Q_ItensBeforeOpen(db::Query& DataSet);
    virtual void Q_ItensAfterOpen(db::Query& DataSet);
    void CXG_ItensDBTableView1Column1PropertiesValidate(ui::Column& Sender, db::Variant& DisplayValue,
                                                         std::string& ErrorText, bool& Error);
    void CXG_ItensDBTableView1Column3PropertiesValidate(ui::Column& Sender, db::Variant& DisplayValue,
                                                         std::string& ErrorText, bool& Error);

private:
    void AtualizaChaveAcesso(const db::Variant& idModelo);
    void VerificaValoresItens();
    db::Query& documento();
    // The entry, then the document, written before the document's first item refers to it.
    void gravaDocumento();
    // The current item written at once; reabre reads the items again.
    void gravaItem(bool reabre);
    bool materialLivre(const std::string& codigo);
    TF_ApuracaoICMSInserirCadHistorico* editor_;
};
