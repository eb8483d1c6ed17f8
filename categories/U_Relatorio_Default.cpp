#include "categories/U_Relatorio_Default.h"

#include "frame/U_Relatorio_Default5.h"
#include "platform/report/Viewer.h"

TF_Relatorio_Default::TF_Relatorio_Default(ui::Component* owner, std::string name)
    : ui::Component(owner, name), Report(name) {
    Report.printIfEmpty = false;
    const PaginaPadrao p = MontaPaginaPadrao(Report, "QRShape1", "QRShape2", "NORDA - Sistemas Corporativos");
    QRBand2 = p.cabecalho;
    QRImage1 = p.logo;
    QRLabel1 = p.titulo;
    QRShape1 = p.linhaCabecalho;
    QRBand4 = p.rodape;
    QRShape2 = p.linhaRodape;
    QRLabel4 = p.produto;
    QRLabel5 = p.emissao;
    QRSysData1 = p.dataHora;
    QRLabel6 = p.pagina;
    QRSysData2 = p.numeroPagina;

    Report.beforePrint = [this](report::Report&) { CarregaLogotipo(); };
}

void TF_Relatorio_Default::CarregaLogotipo() {
    CarregaLogotipoEmpresa(*QRImage1, logotipoCarregado_);
}

void TF_Relatorio_Default::Preview() {
    report::PreviewDialog janela;
    janela.setWindowTitle(QString::fromStdString(Report.documentTitle));
    janela.exec(Report);
}
