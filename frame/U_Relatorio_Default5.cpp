#include "frame/U_Relatorio_Default5.h"

#include "frame/U_RotinasBanco.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"

TF_Relatorio_Default5::TF_Relatorio_Default5(ui::Component* owner, std::string name)
    : ui::Component(owner, name), Report(name) {
    Report.page.setPaper(report::PaperSize::A4);
    Report.page.orientation = report::Orientation::Portrait;
    Report.page.margins = {10, 10, 10, 10};
    Report.documentTitle = "Visualização";
    Report.printIfEmpty = true;

    QRBand2 = &Report.pageHeader();
    QRBand2->height = 56;
    QRBand2->printOnFirstPage = true;
    QRImage1 = &QRBand2->add<report::Image>("QRImage1", 0, 0, 145, 47);
    QRImage1->stretch = true;
    QRLabel1 = &QRBand2->add<report::Label>("QRLabel1", 0, 8, 300, 24);
    QRLabel1->caption = "Título do Relatório";
    QRLabel1->alignToBand = true;
    QRLabel1->alignment = report::Alignment::Right;
    QRLabel1->font.size = 14;
    QRShape2 = &QRBand2->add<report::Line>("QRShape2", 0, 51, QRBand2->width(), 2);
    QRShape2->kind = report::LineKind::Top;

    QRBand4 = &Report.pageFooter();
    QRBand4->height = 33;
    QRBand4->printOnLastPage = true;
    ShapeRodape = &QRBand4->add<report::Line>("ShapeRodape", 0, 0, QRBand4->width(), 2);
    ShapeRodape->kind = report::LineKind::Top;
    QRLabel4 = &QRBand4->add<report::Label>("QRLabel4", 0, 9, 300, 17);
    QRLabel4->caption = " NORDA - Sistemas Corporativos";
    QRLabel4->alignToBand = true;
    QRLabel4->alignment = report::Alignment::Left;
    QRLabel4->font.size = 10;
    QRLabel5 = &QRBand4->add<report::Label>("QRLabel5", 388, 9, 56, 17);
    QRLabel5->caption = "Emissão:";
    QRSysData1 = &QRBand4->add<report::SystemData>("QRSysData1", 446, 9, 140, 17);
    QRSysData1->kind = report::SystemKind::DateTime;
    QRLabel6 = &QRBand4->add<report::Label>("QRLabel6", 624, 9, 50, 17);
    QRLabel6->caption = "Página:";
    QRSysData2 = &QRBand4->add<report::SystemData>("QRSysData2", 678, 9, 40, 17);
    QRSysData2->kind = report::SystemKind::PageNumber;
    QRSysData2->alignToBand = true;
    QRSysData2->alignment = report::Alignment::Right;

    Report.beforePrint = [this](report::Report&) { CarregaLogotipo(); };
    QRBand2->beforePrint = [this](report::Band&) { CarregaLogotipo(); };
}

void CarregaLogotipoEmpresa(report::Image& imagem, bool& carregado) {
    if (!imagem.visible || carregado) return;
    carregado = true;
    try {
        if (auto logo = RetornaLogotipoEmpresa()) imagem.image = *logo;
    } catch (...) {
        // A report prints without a logo rather than not at all.
    }
}

void TF_Relatorio_Default5::CarregaLogotipo() {
    CarregaLogotipoEmpresa(*QRImage1, logotipoCarregado_);
}

void TF_Relatorio_Default5::Preview() {
    report::PreviewDialog janela;
    janela.preview().runAction = [](const std::function<void()>& acao) { ui::dispatch(nullptr, acao); };
    janela.setWindowTitle(QString::fromStdString(Report.documentTitle));
    janela.exec(Report);
}
