#include "frame/U_Relatorio_Default5.h"

#include "frame/U_RotinasBanco.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"

PaginaPadrao MontaPaginaPadrao(report::Report& relatorio, const char* linhaCabecalho, const char* linhaRodape,
                               const std::string& produto) {
    relatorio.page.setPaper(report::PaperSize::A4);
    relatorio.page.orientation = report::Orientation::Portrait;
    relatorio.page.margins = {10, 10, 10, 10};
    relatorio.documentTitle = "Visualização";

    PaginaPadrao p;
    p.cabecalho = &relatorio.pageHeader();
    p.cabecalho->height = 56;
    p.cabecalho->printOnFirstPage = true;
    p.logo = &p.cabecalho->add<report::Image>("QRImage1", 0, 0, 145, 47);
    p.logo->stretch = true;
    p.titulo = &p.cabecalho->add<report::Label>("QRLabel1", 0, 8, 300, 24);
    p.titulo->caption = "Título do Relatório";
    p.titulo->alignToBand = true;
    p.titulo->alignment = report::Alignment::Right;
    p.titulo->font.size = 14;
    p.linhaCabecalho = &p.cabecalho->add<report::Line>(linhaCabecalho, 0, 51, p.cabecalho->width(), 2);
    p.linhaCabecalho->kind = report::LineKind::Top;

    p.rodape = &relatorio.pageFooter();
    p.rodape->height = 33;
    p.rodape->printOnLastPage = true;
    p.linhaRodape = &p.rodape->add<report::Line>(linhaRodape, 0, 0, p.rodape->width(), 2);
    p.linhaRodape->kind = report::LineKind::Top;
    p.produto = &p.rodape->add<report::Label>("QRLabel4", 0, 9, 300, 17);
    p.produto->caption = produto;
    p.produto->alignToBand = true;
    p.produto->alignment = report::Alignment::Left;
    p.produto->font.size = 10;
    p.emissao = &p.rodape->add<report::Label>("QRLabel5", 388, 9, 56, 17);
    p.emissao->caption = "Emissão:";
    p.dataHora = &p.rodape->add<report::SystemData>("QRSysData1", 446, 9, 140, 17);
    p.dataHora->kind = report::SystemKind::DateTime;
    p.pagina = &p.rodape->add<report::Label>("QRLabel6", 624, 9, 50, 17);
    p.pagina->caption = "Página:";
    p.numeroPagina = &p.rodape->add<report::SystemData>("QRSysData2", 678, 9, 40, 17);
    p.numeroPagina->kind = report::SystemKind::PageNumber;
    p.numeroPagina->alignToBand = true;
    p.numeroPagina->alignment = report::Alignment::Right;
    return p;
}

TF_Relatorio_Default5::TF_Relatorio_Default5(ui::Component* owner, std::string name)
    : ui::Component(owner, name), Report(name) {
    Report.printIfEmpty = true;
    const PaginaPadrao p = MontaPaginaPadrao(Report, "QRShape2", "ShapeRodape", " NORDA - Sistemas Corporativos");
    QRBand2 = p.cabecalho;
    QRImage1 = p.logo;
    QRLabel1 = p.titulo;
    QRShape2 = p.linhaCabecalho;
    QRBand4 = p.rodape;
    ShapeRodape = p.linhaRodape;
    QRLabel4 = p.produto;
    QRLabel5 = p.emissao;
    QRSysData1 = p.dataHora;
    QRLabel6 = p.pagina;
    QRSysData2 = p.numeroPagina;

    ui::on(Report.beforePrint, this, [this](report::Report&) { CarregaLogotipo(); });
    ui::on(QRBand2->beforePrint, this, [this](report::Band&) { CarregaLogotipo(); });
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
