#include "frame/U_ProcessarContabilizacaoInconsistencia.h"

#include "frame/U_RotinasBanco.h"
#include "platform/report/Viewer.h"
#include "platform/text/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Grid.h"

namespace frame {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner)
    : TF_Single_Form5(owner, "F_ProcessarContabilizacaoInconsistencia") {
    SetCaption("Inconsistências Contábeis");
    SetBounds(0, 0, 885, 560);
    SetBorderStyle(ui::BorderStyle::Sizeable);

    B_Imprime = new ui::SpeedButton(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Imprime->SetFlat(true);
    ui::on(B_Imprime->OnClick, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    Q_Inconsistencia.Name = "Q_Inconsistencia";
    Q_Inconsistencia.SQL = "select i.*, substr(i.descricao_erro, 1, 250) descricao\n"
                           "  from norda_fis.inconsistencia_contabilizacao i\n"
                           " order by i.data, i.especie";
    DS_Inconsistencia.SetDataSet(&Q_Inconsistencia);

    cxGrid1 = new ui::Grid(this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1DBTableView1 = cxGrid1->AddTableView("cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetDataSource(&DS_Inconsistencia);
    cxGrid1DBTableView1->SetEditing(false);
    cxGrid1DBTableView1->SetFooterVisible(true);
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
    };
    for (const Coluna& c : {Coluna{"cxGrid1DBTableView1CODIGO_EMPRESA", "CODIGO_EMPRESA", "Empresa", 70},
                            Coluna{"cxGrid1DBTableView1DATA", "DATA", "Data", 80},
                            Coluna{"cxGrid1DBTableView1CHAVE", "CHAVE", "Chave", 120},
                            Coluna{"cxGrid1DBTableView1ESPECIE", "ESPECIE", "Espécie", 80},
                            Coluna{"cxGrid1DBTableView1DOCUMENTO", "DOCUMENTO", "Documento", 100},
                            Coluna{"cxGrid1DBTableView1DESCRICAO", "DESCRICAO", "Descrição", 380}}) {
        ui::Column* col = cxGrid1DBTableView1->CreateColumn(c.nome, c.campo, c.titulo, c.largura);
        col->SetHeaderAlignment(ui::Alignment::Center);
    }
    cxGrid1DBTableView1->Columns(0)->SetFooter(ui::SummaryKind::Count, "Total:,0");

    montaRelatorio();
    // Open from the moment the form exists.
    Q_Inconsistencia.Open();
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    Relatorio.documentTitle = "Relação Inconsistências Contabilização";
    Relatorio.page.setPaper(report::PaperSize::A4);
    Relatorio.page.orientation = report::Orientation::Portrait;
    Relatorio.page.margins = {6.35, 6.35, 6.35, 19.05};
    Relatorio.data = &linhas_;
    ui::on(Relatorio.beforePrint, this, &TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint);

    report::Band& cabecalho = Relatorio.pageHeader();
    cabecalho.height = 96;
    auto& titulo = cabecalho.add<report::Label>("ppLabelTitulo", 0, 4, 0, 22);
    titulo.caption = "Relação Inconsistências Contabilização";
    titulo.font.size = 12;
    titulo.font.bold = true;
    titulo.alignToBand = true;
    titulo.alignment = report::Alignment::Center;
    cabecalho.add<report::Label>("ppLabelEmpresa", 0, 34, 60, 17).caption = "Empresa:";
    cabecalho.add<report::Label>("pplbEmpresa", 64, 34, 500, 17);
    cabecalho.add<report::Label>("ppLabelPeriodo", 0, 52, 60, 17).caption = "Período:";
    cabecalho.add<report::Label>("pplbPeriodo", 64, 52, 300, 17);
    struct Coluna {
        const char* titulo;
        const char* campo;
        double esquerda, largura;
    };
    const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 0, 52}, {"Data", "DATA", 56, 70},
                              {"Chave", "CHAVE", 130, 110},         {"Espécie", "ESPECIE", 244, 60},
                              {"Documento", "DOCUMENTO", 308, 80},  {"Descrição", "DESCRICAO_ERRO", 392, 0}};
    report::Band& detalhe = Relatorio.detail();
    detalhe.height = 17;
    const double larguraUtil = cabecalho.width();
    for (const Coluna& c : colunas) {
        const double largura = c.largura > 0 ? c.largura : larguraUtil - c.esquerda;
        auto& t = cabecalho.add<report::Label>(std::string("ppTitulo") + c.campo, c.esquerda, 76, largura, 17);
        t.caption = c.titulo;
        t.font.bold = true;
        if (std::string(c.campo) == "DESCRICAO_ERRO") {
            // The whole description, the band growing with it.
            auto& m = detalhe.add<report::Memo>("ppDBMemoDescricao", c.esquerda, 0, largura, 17);
            m.field = c.campo;
        } else {
            detalhe.add<report::DataText>(std::string("ppDB") + c.campo, c.esquerda, 0, largura, 17).field = c.campo;
        }
    }
    auto& linha = cabecalho.add<report::Line>("ppLineTitulos", 0, 94, larguraUtil, 1);
    (void)linha;

    report::Band& rodape = Relatorio.pageFooter();
    rodape.height = 22;
    rodape.add<report::Label>("ppLabelRodape", 0, 4, 300, 17).caption = "Norda - Sistemas Corporativos - RB";
    auto& emissao = rodape.add<report::SystemData>("ppSystemEmissao", 330, 4, 220, 17);
    emissao.kind = report::SystemKind::DateTime;
    emissao.prefix = "Emissão: ";
    auto& pagina = rodape.add<report::SystemData>("ppSystemPagina", larguraUtil - 90, 4, 90, 17);
    pagina.kind = report::SystemKind::PageNumber;
    pagina.prefix = "Pag.: ";
    pagina.alignment = report::Alignment::Right;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::Object* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = RetornaNomeEmpresa(static_cast<double>(RetornaEmpresa().toInt()));
    sPeriodoContabil = text::DateToStr(RetornaDataServidor()) + " a " + text::DateToStr(RetornaDataServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(report::Report&) {
    Relatorio.get<report::Label>("pplbEmpresa").caption = sEmpresaContabil;
    Relatorio.get<report::Label>("pplbPeriodo").caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::Object*) {
    report::printWithDialog(Relatorio);
}

} // namespace frame
