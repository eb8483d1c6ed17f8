#pragma once

// The small export window of the print base: the query as a spreadsheet or the report as a PDF,
// to a path the clerk types or browses for.

#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    explicit TF_RelatorioExportar(ui::Component* owner);

    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    ui::ComboBox* cxComboFormaExportar;
    ui::Label* Label1;
    ui::Edit* caminho;
    ui::SpeedButton* b_arquivo;
    ui::SaveDialog* SaveDialog1;

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void FormDestroy(ui::Object* Sender) override;
    void B_LocalizaClick(ui::Object* Sender) override;
    virtual void b_arquivoClick(ui::Object* Sender);

    // The hidden print base whose export operations the window uses.
    TF_Print_Form5* Exportador() const { return F_Print_Form5; }

private:
    TF_Print_Form5* F_Print_Form5 = nullptr;
};
