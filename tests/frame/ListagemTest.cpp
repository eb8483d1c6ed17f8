// The listing built from a grid: which columns print, where, how they are aligned, when the page
// turns to landscape, and the preview window that shows it.
#include "frame/C_Print_Form5.h"
#include "frame/U_Listagem5.h"
#include "frame/U_Preview.h"

#include "platform/db/DataSource.h"
#include "platform/report/Layout.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using formtest::tecla;

namespace {

class ListagemTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("DROP TABLE IF EXISTS listagem_teste");
        exec("CREATE TABLE listagem_teste (codigo integer, nome varchar(40), valor numeric(12,2), emissao date, "
             "obs varchar(40))");
        exec("INSERT INTO listagem_teste SELECT n, 'Cliente ' || n, n * 10.5, DATE '2024-01-01' + n, 'obs ' || n "
             "FROM generate_series(1, 150) n");
        q = query("SELECT codigo, nome, valor, emissao, obs FROM listagem_teste ORDER BY codigo");
        q->Open();
        fonte.SetDataSet(q.get());
    }
    void TearDown() override {
        fonte.SetDataSet(nullptr);
        FrameDbTest::TearDown();
    }

    // A view with one column per (field, width, visible).
    struct Col {
        const char* campo;
        int largura;
        bool visivel = true;
    };
    template <class View> void colunas(View& v, const std::vector<Col>& cols) {
        for (const auto& c : cols) {
            auto* col =
                v.CreateColumn(std::string("col") + c.campo, c.campo, std::string("Título ") + c.campo, c.largura);
            col->SetVisible(c.visivel);
        }
        v.SetDataSource(&fonte);
    }

    static std::vector<std::string> titulos(const TF_Listagem5& l) {
        std::vector<std::string> out;
        for (const auto& p : l.ColumnHeaderBand1->printables())
            out.push_back(dynamic_cast<const report::Label&>(*p).caption);
        return out;
    }
    static std::vector<double> esquerdas(const report::Band& b) {
        std::vector<double> out;
        for (const auto& p : b.printables())
            out.push_back(p->left);
        return out;
    }

    std::unique_ptr<db::Query> q;
    db::DataSource fonte;
    QWidget host;
};

TEST_F(ListagemTest, AGridThatFitsPrintsPortraitWithEveryColumnSideBySide) {
    ui::DBGrid grid(&host, "DBGrid1");
    colunas(grid, {{"CODIGO", 60}, {"NOME", 200}, {"VALOR", 100}});
    TF_Listagem5 l(nullptr);
    l.CriaRelatorio(&grid);
    EXPECT_EQ(l.Report.page.orientation, report::Orientation::Portrait);
    EXPECT_EQ(titulos(l), (std::vector<std::string>{"Título CODIGO", "Título NOME", "Título VALOR"}));
    EXPECT_EQ(esquerdas(*l.ColumnHeaderBand1), (std::vector<double>{1, 71, 281}));
    EXPECT_EQ(esquerdas(*l.DetailBand1), (std::vector<double>{1, 71, 281}));
    EXPECT_EQ(l.QRLabel5->left, 393);

    const report::Document doc = report::layOut(l.Report);
    ASSERT_GE(doc.pageCount(), 3);
    const auto& p1 = doc.pages[0];
    EXPECT_NE(p1.find("QRLabel1"), nullptr);
    const auto* primeiro = p1.findAll("QRDBTextColuna2").front();
    EXPECT_EQ(primeiro->text, "Cliente 1");
    EXPECT_TRUE(primeiro->font->bold == false);
    EXPECT_TRUE(p1.find("QRLabelColuna1")->font->bold);
    EXPECT_EQ(doc.pages.back().find("QRLabel4")->text, " NORDA - Sistemas Corporativos");
}

TEST_F(ListagemTest, AGridSlightlyWiderThanPortraitTurnsLandscapeOnceAndKeepsWhatFits) {
    ui::DBGrid grid(&host, "DBGrid1");
    // 1..301, 311..611, 621..921 (beyond portrait), 931..1231 (beyond landscape), 931..1031.
    colunas(grid, {{"CODIGO", 300}, {"NOME", 300}, {"VALOR", 300}, {"EMISSAO", 300}, {"OBS", 100}});
    TF_Listagem5 l(nullptr);
    l.CriaRelatorio(&grid);
    EXPECT_EQ(l.Report.page.orientation, report::Orientation::Landscape);
    EXPECT_EQ(titulos(l), (std::vector<std::string>{"Título CODIGO", "Título NOME", "Título VALOR", "Título OBS"}));
    EXPECT_EQ(esquerdas(*l.DetailBand1), (std::vector<double>{1, 311, 621, 931}));
    EXPECT_LE(l.DetailBand1->printables().back()->right(), l.DetailBand1->width());
    // The footer texts moved right once.
    EXPECT_EQ(l.QRLabel5->left, 393 + 328);
    EXPECT_EQ(l.QRSysData1->left, 451 + 328);
    EXPECT_EQ(l.QRLabel6->left, 624 + 328);

    const report::Document doc = report::layOut(l.Report);
    EXPECT_EQ(doc.pages[0].orientation, report::Orientation::Landscape);
    EXPECT_EQ(doc.pages[0].findAll("QRDBTextColuna5").front()->text, "obs 1");
    EXPECT_EQ(doc.pages[0].find("QRDBTextColuna4"), nullptr);
}

TEST_F(ListagemTest, HiddenColumnsPrintFromATableViewButNotFromABandedView) {
    const std::vector<Col> cols{{"CODIGO", 60}, {"NOME", 200, false}, {"VALOR", 100}};
    ui::TableView tv(&host, "cxGridTV");
    colunas(tv, cols);
    TF_Listagem5 comOculta(nullptr);
    comOculta.CriaRelatorio(&tv);
    EXPECT_EQ(titulos(comOculta), (std::vector<std::string>{"Título CODIGO", "Título NOME", "Título VALOR"}));

    ui::BandedTableView bv(&host, "cxGridBDTV");
    colunas(bv, cols);
    TF_Listagem5 semOculta(nullptr);
    semOculta.CriaRelatorio(&bv);
    EXPECT_EQ(titulos(semOculta), (std::vector<std::string>{"Título CODIGO", "Título VALOR"}));
    EXPECT_EQ(esquerdas(*semOculta.DetailBand1), (std::vector<double>{1, 71}));
}

TEST_F(ListagemTest, AlignmentFollowsTheFieldTypeAsEachGridKindListsIt) {
    const std::vector<Col> cols{{"CODIGO", 60}, {"NOME", 100}, {"EMISSAO", 80}};
    ui::DBGrid grid(&host, "DBGrid1");
    colunas(grid, cols);
    ui::TableView tv(&host, "cxGridTV");
    colunas(tv, cols);
    TF_Listagem5 daGrade(nullptr), daVisao(nullptr);
    daGrade.CriaRelatorio(&grid);
    daVisao.CriaRelatorio(&tv);
    auto alinhamentos = [](const report::Band& b) {
        std::vector<report::Alignment> out;
        for (const auto& p : b.printables())
            out.push_back(dynamic_cast<const report::TextPrintable&>(*p).alignment);
        return out;
    };
    using A = report::Alignment;
    EXPECT_EQ(alinhamentos(*daGrade.DetailBand1), (std::vector<A>{A::Right, A::Left, A::Left}));
    EXPECT_EQ(alinhamentos(*daGrade.ColumnHeaderBand1), (std::vector<A>{A::Right, A::Left, A::Left}));
    EXPECT_EQ(alinhamentos(*daVisao.DetailBand1), (std::vector<A>{A::Right, A::Right, A::Right}));
}

TEST_F(ListagemTest, AGridWithoutADatasetGivesOnlyTheHeaderAndFooter) {
    ui::DBGrid grid(&host, "DBGrid1");
    grid.CreateColumn("c", "CODIGO", "Código", 60);
    TF_Listagem5 l(nullptr);
    l.QRLabel1->caption = "Listagem Vazia";
    l.CriaRelatorio(&grid);
    EXPECT_TRUE(l.ColumnHeaderBand1->printables().empty());
    EXPECT_EQ(l.Report.data, nullptr);
    const report::Document doc = report::layOut(l.Report);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].find("QRLabel1")->text, "Listagem Vazia");
    EXPECT_NE(doc.pages[0].find("QRSysData2"), nullptr);
}

std::string bitmap(QColor cor) {
    QImage imagem(8, 4, QImage::Format_RGB32);
    imagem.fill(cor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "BMP");
    return bytes.toStdString();
}

TEST_F(ListagemTest, TheCompanyLogoLoadsOncePerReport) {
    exec("delete from norda_fis.empresa where codigo_empresa = 3");
    exec("insert into norda_fis.empresa (codigo_empresa, razao_social) values (3, 'Logo')");
    exec("select pkg_norda.set_empresa(3)");
    auto grava = [&](QColor cor) {
        auto u = query("update norda_fis.empresa set logotipo = :l where codigo_empresa = 3");
        u->ParamByName("l").AsBlob(db::Blob{bitmap(cor)});
        u->ExecSQL();
    };
    auto corDoLogo = [](const report::Document& d) {
        const report::Item* logo = d.pages[0].find("QRImage1");
        return logo && !logo->image.isNull() ? logo->image.pixelColor(0, 0) : QColor();
    };
    grava(Qt::red);
    TF_Listagem5 l(nullptr);
    EXPECT_EQ(corDoLogo(report::layOut(l.Report)), QColor(Qt::red));
    grava(Qt::blue);
    EXPECT_EQ(corDoLogo(report::layOut(l.Report)), QColor(Qt::red));
    TF_Listagem5 outra(nullptr);
    EXPECT_EQ(corDoLogo(report::layOut(outra.Report)), QColor(Qt::blue));

    // Without a logo the page prints all the same.
    exec("update norda_fis.empresa set logotipo = null");
    TF_Listagem5 semLogo(nullptr);
    EXPECT_EQ(report::layOut(semLogo.Report).pageCount(), 1);
}

// Runs `passos` once the preview window is up, inside its modal loop.
void quandoAbrir(std::function<void(TF_Preview&)> passos) {
    auto tenta = std::make_shared<std::function<void()>>();
    *tenta = [tenta, passos] {
        auto* janela = dynamic_cast<TF_Preview*>(QApplication::activeModalWidget());
        if (!janela || !janela->Gerado()) {
            QTimer::singleShot(10, *tenta);
            return;
        }
        passos(*janela);
    };
    QTimer::singleShot(0, *tenta);
}

TEST_F(ListagemTest, ThePreviewShowsTheListingAndMovesThroughItsPages) {
    ui::DBGrid grid(&host, "DBGrid1");
    colunas(grid, {{"CODIGO", 60}, {"NOME", 220}, {"VALOR", 110}, {"EMISSAO", 90}, {"OBS", 200}});
    TF_Listagem5 l(nullptr);
    l.CriaRelatorio(&grid);
    l.QRLabel1->caption = "Listagem Clientes";

    bool conferido = false;
    quandoAbrir([&](TF_Preview& p) {
        EXPECT_EQ(p.Caption(), "Visualização");
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        EXPECT_EQ(p.AdrockComboBox1->Text(), "Largura da Página");
        const int paginas = p.ppViewer1->pageCount();
        EXPECT_GE(paginas, 3);
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
        EXPECT_EQ(p.L_Status->Caption(), p.ppViewer1->statusText().toStdString());

        if (const char* pasta = std::getenv("FISKEL_SCREENSHOT_DIR"))
            ui::SaveScreenshot(p, QDir(pasta).filePath("preview-listagem.png").toStdString());

        // Typing 3 and Enter shows page 3; the box keeps 3.
        formtest::digita(p.NumEdit1, "3");
        tecla(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->currentPage(), 3);
        EXPECT_EQ(p.NumEdit1->Text(), "3");
        // The page buttons.
        p.SpeedButton3->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
        EXPECT_EQ(p.NumEdit1->Value(), 1);
        p.SpeedButton5->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 2);

        // 50 %, then Ctrl+End: the last page at 50 %.
        p.AdrockComboBox1->SetItemIndex(5);
        p.AdrockComboBox1->OnChange(p.AdrockComboBox1);
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        tecla(p.NumEdit1, Qt::Key_End, {}, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->currentPage(), paginas);
        EXPECT_EQ(p.ppViewer1->zoomMode(), report::ZoomMode::Percent);
        EXPECT_EQ(p.ppViewer1->zoomPercent(), 50);
        EXPECT_EQ(p.NumEdit1->Value(), paginas);
        // Ctrl+Home: the first page; Page Down at the bottom of a page: the next one, at its top.
        tecla(p.NumEdit1, Qt::Key_Home, {}, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
        QScrollBar* v = p.ppViewer1->verticalScrollBar();
        v->setValue(v->maximum());
        tecla(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->currentPage(), 2);
        EXPECT_EQ(v->value(), 0);
        conferido = true;
        // Esc closes the window from the page box.
        tecla(p.NumEdit1, Qt::Key_Escape);
    });
    F_Preview = ui::CreateForm<TF_Preview>(&ui::application());
    F_Preview->Execute(l.Report);
    EXPECT_TRUE(conferido);
    EXPECT_FALSE(F_Preview->Visible());
    F_Preview->Free();
    F_Preview = nullptr;
}

TEST_F(ListagemTest, APreviewOfOnePageStaysOnIt) {
    report::Report r("UmaPagina");
    r.title().add<report::Label>("L", 0, 0, 300, 17).caption = "Uma página só";
    bool conferido = false;
    quandoAbrir([&](TF_Preview& p) {
        EXPECT_EQ(p.ppViewer1->pageCount(), 1);
        p.SpeedButton5->Click();
        p.SpeedButton6->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
        QScrollBar* v = p.ppViewer1->verticalScrollBar();
        v->setValue(v->maximum());
        tecla(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
        EXPECT_EQ(p.NumEdit1->Value(), 1);
        conferido = true;
        p.Sair1->Click();
    });
    // Through the print base, which creates the window and releases it afterwards.
    auto* base = ui::CreateForm<TF_Print_Form5>(nullptr);
    base->Preview(base, r);
    EXPECT_TRUE(conferido);
    EXPECT_EQ(F_Preview, nullptr);
    base->Free();
}

} // namespace
