#pragma once

// entrak's older page of a report: the company logo and the title at the top, the product line,
// the emission date and time and the page number at the bottom; a report without rows is not
// printed.

#include "platform/report/Report.h"
#include "platform/ui/Object.h"

class TF_Relatorio_Default : public ui::Component {
public:
    explicit TF_Relatorio_Default(ui::Component* owner, std::string name = "F_Relatorio_Default");
    std::string ClassName() const override { return "TF_Relatorio_Default"; }

    report::Report Report;

    report::Band* QRBand2; // page header
    report::Image* QRImage1;
    report::Label* QRLabel1;
    report::Line* QRShape1;
    report::Band* QRBand4; // page footer
    report::Line* QRShape2;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SystemData* QRSysData1;
    report::Label* QRLabel6;
    report::SystemData* QRSysData2;

    // The report library's own preview window, modal.
    void Preview();

private:
    void CarregaLogotipo();
    bool logotipoCarregado_ = false;
};
