#pragma once

// The plug-in's default page of a report: the company logo and a title at the top, the product
// line, the emission date and time and the page number at the bottom.

#include "platform/report/Report.h"
#include "platform/ui/Object.h"

// The plug-ins' default page, laid out the same for both report families: A4 portrait with 10 mm
// margins; the logo and the title over a rule in the page header; a rule, the product line, the
// emission date and time and the page number in the page footer. The two rules are named by the
// caller's family.
struct PaginaPadrao {
    report::Band* cabecalho;
    report::Image* logo;
    report::Label* titulo;
    report::Line* linhaCabecalho;
    report::Band* rodape;
    report::Line* linhaRodape;
    report::Label* produto;
    report::Label* emissao;
    report::SystemData* dataHora;
    report::Label* pagina;
    report::SystemData* numeroPagina;
};
PaginaPadrao MontaPaginaPadrao(report::Report& relatorio, const char* linhaCabecalho, const char* linhaRodape,
                               const std::string& produto);

// Puts the session company's logo into the picture once per report (`carregado` remembers it); a
// missing or unreadable logo leaves the picture empty and the report prints without it.
void CarregaLogotipoEmpresa(report::Image& imagem, bool& carregado);

class TF_Relatorio_Default5 : public ui::Component {
public:
    explicit TF_Relatorio_Default5(ui::Component* owner, std::string name = "F_Relatorio_Default5");
    std::string ClassName() const override { return "TF_Relatorio_Default5"; }

    report::Report Report;

    report::Band* QRBand2; // page header
    report::Label* QRLabel1;
    report::Image* QRImage1;
    report::Line* QRShape2;
    report::Band* QRBand4; // page footer
    report::Line* ShapeRodape;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SystemData* QRSysData1;
    report::Label* QRLabel6;
    report::SystemData* QRSysData2;

    // The report library's own preview window, modal.
    void Preview();

private:
    // Loads the session company's logo once per report; a missing logo leaves the picture empty.
    void CarregaLogotipo();
    bool logotipoCarregado_ = false;
};
