#pragma once
// The bulk change of the presumed-credit columns of the items selected in the workbench's invoice
// review: the clerk ticks what to change, the database changes the items listed under key 99 of the
// scratch table, and the workbench's grid shows those rows again, unselected.
#include "frame/C_DetailGrid5.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/StdControls.h"

#include <string>

class TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito : public TF_DetailGrid5 {
public:
    explicit TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito(ui::Component* owner);
    ~TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito() override;
    std::string ClassName() const override { return "TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito"; }

    // "E" incoming items, "S" outgoing ones; set by the workbench after creating the dialog.
    std::string V_TipoNota;

    ui::CheckBox* ckbCodAjusteDocFiscal;
    ui::Edit* Edt_CodigoAjuste;
    ui::CheckBox* ckbCodAjusteApuracaoICMS;
    ui::Edit* Edt_CodigoAjusteApuracao;
    ui::CheckBox* ckbHistorico;
    ui::NumEdit* Edt_Historico;
    ui::SpeedButton* Spb_Historico;
    ui::Label* Lbl_Historico;
    ui::CheckBox* ckbAliquota;
    ui::NumEdit* Edt_Aliquota;
    ui::CheckBox* ckbAtualizaBaseCalculo;

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void FormClose(ui::Object* Sender, ui::CloseAction& Action) override;
    void B_GravaClick(ui::Object* Sender) override;
    virtual void ckbCodAjusteDocFiscalClick(ui::Object* Sender);
    virtual void ckbCodAjusteApuracaoICMSClick(ui::Object* Sender);
    virtual void ckbHistoricoClick(ui::Object* Sender);
    virtual void ckbAliquotaClick(ui::Object* Sender);
    virtual void Edt_HistoricoExit(ui::Object* Sender);
    virtual void Edt_HistoricoKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void Spb_HistoricoClick(ui::Object* Sender);

private:
    void AplicaAlteracaoCreditoPresumido(const std::string& tipo);
};

extern TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito* F_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito;
