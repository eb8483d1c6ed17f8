#pragma once

// One annex III row of the DIEF: a tax due in the month under a DIEF revenue code. The dialog edits
// the current row of the DIEF window's annex III query and saves it at once.

#include "frame/C_DetailGrid5.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/StdControls.h"

class TF_ExportarDIEFDetImpostosDevidos : public TF_DetailGrid5 {
public:
    explicit TF_ExportarDIEFDetImpostosDevidos(ui::Component* owner,
                                               std::string_view name = "F_ExportarDIEFDetImpostosDevidos");

    ui::DBText* dbtReferencia;
    ui::DBEdit* dbeReceita;
    ui::SpeedButton* btnBuscaReceita;
    ui::DBText* dbtReceita;
    ui::DBEdit* dbeValor;
    ui::DBEdit* dbeRessarcimento;
    ui::DBText* dbtTotal;

    void btnBuscaReceitaClick(ui::Object* Sender);
    void dbeReceitaExit(ui::Object* Sender);
    void dbeValorExit(ui::Object* Sender);
    void dbeRessarcimentoExit(ui::Object* Sender);
    void B_GravaClick(ui::Object* Sender) override;

private:
    void CalculaTotal();
    void ValidaReceita();
};

extern TF_ExportarDIEFDetImpostosDevidos* F_ExportarDIEFDetImpostosDevidos;
