// The root, plain and consult windows: how a descendant takes over their handlers, the Enter key,
// Esc, and the title-click sort on the real server.
#include "frame/C_Form5.h"

#include "platform/db/DataSource.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>

#include <cstdlib>

#include <string>
#include <vector>

using formtest::mostra;
using formtest::tecla;

namespace {

// A leaf window whose constructor takes parameters, as the exporters' do; it takes over the exit
// button and the creation step, and runs the bases' steps too.
class JanelaDeTeste : public TF_Single_Form5 {
public:
    JanelaDeTeste(ui::Component* owner, std::string titulo) : TF_Single_Form5(owner, "F_JanelaDeTeste") {
        Titulo = std::move(titulo);
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->SetBounds(8, 48, 100, 21);
        Edit2 = new ui::Edit(this, "Edit2");
        Edit2->SetBounds(8, 76, 100, 21);
        Memo1 = new ui::Memo(this, "Memo1");
        Memo1->SetBounds(8, 104, 200, 60);
        Edit1->OnExit = [this](ui::Object*) { passos.push_back("Edit1Exit " + Edit1->Text()); };
    }

    void FormCreate(ui::Object* Sender) override {
        TF_Single_Form5::FormCreate(Sender);
        passos.push_back("FormCreate " + Titulo);
        SetCaption(Titulo);
    }
    void B_SairClick(ui::Object* Sender) override {
        passos.push_back("B_SairClick");
        TF_Single_Form5::B_SairClick(Sender);
    }

    std::string Titulo;
    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::Memo* Memo1;
    std::vector<std::string> passos;
};

TEST(SingleForm, CreationRunsAfterTheLeafConstructorAndDescendantsTakeHandlersOver) {
    auto* f = ui::CreateForm<JanelaDeTeste>(nullptr, "Entradas");
    EXPECT_EQ(f->passos, std::vector<std::string>{"FormCreate Entradas"});
    // The creation step ran with the leaf's own data: the window shows the caption it set.
    EXPECT_EQ(static_cast<QWidget*>(f)->windowTitle().toStdString(), "Entradas");
    // Laid out, the exit button shows whole inside the tool bar, the bar across the top of the
    // window above the leaf's first field, and the clerk reads the button's hint over it.
    mostra(*f);
    auto* sair = static_cast<QWidget*>(f->B_Sair);
    const QRect naJanela(sair->mapTo(static_cast<QWidget*>(f), QPoint(0, 0)), sair->size());
    const QRect barra(static_cast<QWidget*>(f->Panel_ToolBar)->mapTo(static_cast<QWidget*>(f), QPoint(0, 0)),
                      static_cast<QWidget*>(f->Panel_ToolBar)->size());
    EXPECT_TRUE(sair->isVisible());
    EXPECT_TRUE(barra.contains(naJanela)) << "exit button outside the tool bar";
    EXPECT_EQ(barra.width(), static_cast<QWidget*>(f)->width());
    EXPECT_LE(barra.bottom(), f->Edit1->Top());
    EXPECT_EQ(sair->toolTip().toStdString(), "Fechar a tela");
    // The menu item clicks the button, so the descendant's handler runs.
    f->Sair1->Click();
    EXPECT_EQ(f->passos.back(), "B_SairClick");
    // An event replaced at run time is the one that runs.
    f->B_Sair->OnClick = [f](ui::Object*) { f->passos.push_back("substituto"); };
    f->Sair1->Click();
    EXPECT_EQ(f->passos.back(), "substituto");
    f->Free();
}

TEST(SingleForm, EnterMovesToTheNextFieldExceptInAMemoAndEscClosesThroughTheExitButton) {
    auto* f = ui::CreateForm<JanelaDeTeste>(nullptr, "Teclas");
    mostra(*f);
    f->Edit1->SetFocus();
    ASSERT_EQ(f->ActiveControl(), f->Edit1);
    tecla(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->Edit2);
    EXPECT_EQ(f->Edit1->Text(), "");
    tecla(f->Edit2, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->Memo1);
    formtest::digita(f->Memo1, "ab");
    tecla(f->Memo1, Qt::Key_Return, "\r");
    formtest::digita(f->Memo1, "c");
    EXPECT_EQ(f->Memo1->LineCount(), 2);
    EXPECT_EQ(f->ActiveControl(), f->Memo1);
    // Other keys pass unchanged.
    f->Edit1->SetFocus();
    formtest::digita(f->Edit1, "x");
    EXPECT_EQ(f->Edit1->Text(), "x");

    tecla(f->Edit1, Qt::Key_Escape);
    EXPECT_EQ(f->passos.back(), "B_SairClick");
    EXPECT_FALSE(f->Visible());
    f->Free();
}

class ConsultaDeTeste : public TF_Consult_Form5 {
public:
    explicit ConsultaDeTeste(ui::Component* owner) : TF_Consult_Form5(owner) {
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->SetBounds(8, 48, 100, 21);
        Edit1->OnExit = [this](ui::Object*) { saidas.push_back(Edit1->Text()); };
    }
    ui::Edit* Edit1;
    std::vector<std::string> saidas;
};

TEST(ConsultForm, LocateCommitsTheFocusedEditorAndTheBarEndsWithTheExitButton) {
    auto* f = ui::CreateForm<ConsultaDeTeste>(nullptr);
    mostra(*f);
    // What the clerk sees of the bar: locate, print, exit in that order, no chart button, the
    // exit button's hint; and the window can be maximised.
    EXPECT_EQ(static_cast<QWidget*>(f->B_Sair)->toolTip().toStdString(), "Fechar a janela");
    EXPECT_FALSE(static_cast<QWidget*>(f->b_grafico)->isVisible());
    EXPECT_TRUE(static_cast<QWidget*>(f->B_Localiza)->isVisible());
    EXPECT_GT(f->B_Sair->Left(), f->b_imprime->Left());
    EXPECT_GT(f->b_imprime->Left(), f->B_Localiza->Left());
    EXPECT_TRUE(static_cast<QWidget*>(f)->windowFlags() & Qt::WindowMaximizeButtonHint);

    if (const char* pasta = std::getenv("FISKEL_SCREENSHOT_DIR"))
        ui::SaveScreenshot(*f, QDir(pasta).filePath("consult-form.png").toStdString());
    f->Edit1->SetFocus();
    formtest::digita(f->Edit1, "12");
    f->B_Localiza->Click();
    EXPECT_EQ(f->saidas, std::vector<std::string>{"12"});
    EXPECT_EQ(f->ActiveControl(), nullptr);
    f->Free();
}

// The ordering rewrite of the title click, on the query's text.
struct CasoOrdenacao {
    const char* nome;
    std::vector<std::string> antes;
    std::string campo;
    std::vector<std::string> depois;
};

class TitleClickSort : public ::testing::TestWithParam<CasoOrdenacao> {};

TEST_P(TitleClickSort, RewritesTheOrderingLines) {
    const auto& caso = GetParam();
    db::Query q; // never opened: the text alone
    q.SQL.Assign(caso.antes);
    try {
        OrdenaQueryPorCampo(q, caso.campo);
    } catch (const std::exception&) {
        // no database here: opening fails after the rewrite
    }
    EXPECT_EQ(q.SQL.Lines(), caso.depois);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(ui::screen().Cursor(), ui::Cursor::Default);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TitleClickSort,
    ::testing::Values(
        CasoOrdenacao{"SemMarcadores",
                      {"SELECT a, b", "FROM t"},
                      "B",
                      {"SELECT a, b", "FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"B\""}},
        CasoOrdenacao{"SegundoClique",
                      {"SELECT a, b", "FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"B\""},
                      "A",
                      {"SELECT a, b", "FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"A\""}},
        CasoOrdenacao{
            "OrderByProprioSaiNoPrimeiroClique",
            {"SELECT a FROM t", "/* Clausula WHERE */", "WHERE a > 0", "/* Clausula ORDER BY */", "ORDER BY a DESC",
             "  , b"},
            "A",
            {"SELECT a FROM t", "/* Clausula WHERE */", "WHERE a > 0", "/* Clausula ORDER BY */", "ORDER BY \"A\""}},
        CasoOrdenacao{"AspasDobradas",
                      {"SELECT 1 AS \"X\"\"Y\" FROM dual"},
                      "X\"Y",
                      {"SELECT 1 AS \"X\"\"Y\" FROM dual", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"X\"\"Y\""}},
        CasoOrdenacao{"MarcadorDentroDaLinhaEUltimoConta",
                      {"SELECT a FROM t  /* Clausula WHERE */", "WHERE 1 = 1 /* Clausula ORDER BY */", "AND 2 = 2",
                       "  /* Clausula ORDER BY */ ORDER BY a"},
                      "A",
                      {"SELECT a FROM t  /* Clausula WHERE */", "WHERE 1 = 1 /* Clausula ORDER BY */", "AND 2 = 2",
                       "/* Clausula ORDER BY */", "ORDER BY \"A\""}},
        // A subquery's ordering, and a marker inside a literal, quoted name or line comment, are
        // not the query's own: they stay, and the query's ordering follows them.
        CasoOrdenacao{"MarcadorDaSubconsultaFica",
                      {"SELECT * FROM (", "SELECT a, b FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY a DESC", ") X"},
                      "B",
                      {"SELECT * FROM (", "SELECT a, b FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY a DESC", ") X", "/* Clausula ORDER BY */", "ORDER BY \"B\""}},
        CasoOrdenacao{"SubconsultaEOrdemPropria",
                      {"SELECT * FROM (", "SELECT a FROM t /* Clausula ORDER BY */ ORDER BY a", ") X",
                       "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"A\"", "  , \"B\""},
                      "B",
                      {"SELECT * FROM (", "SELECT a FROM t /* Clausula ORDER BY */ ORDER BY a", ") X",
                       "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"B\""}},
        CasoOrdenacao{"MarcadorEmLiteralNomeOuComentario",
                      {"SELECT '/* Clausula ORDER BY */' AS \"/* Clausula ORDER BY */\"", "FROM t",
                       "-- /* Clausula ORDER BY */", "/* Clausula WHERE */"},
                      "A",
                      {"SELECT '/* Clausula ORDER BY */' AS \"/* Clausula ORDER BY */\"", "FROM t",
                       "-- /* Clausula ORDER BY */", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"A\""}}),
    [](const auto& info) { return std::string(info.param.nome); });

class TitleClickSortOnServer : public frametest::FrameDbTest {};

std::vector<std::string> coluna(db::Query& q, const char* campo) {
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back(q.FieldByName(campo).AsString());
    return out;
}

TEST_F(TitleClickSortOnServer, TheSortedQueryReopensWithItsParametersAndQuotedNames) {
    exec("CREATE TABLE ordem_teste (codigo integer, nome varchar(20), \"qtd\"\"x\" integer)");
    exec("INSERT INTO ordem_teste VALUES (1, 'Carla', 30), (2, 'Ana', 10), (3, 'Bruno', 20), (4, 'Zeca', 5)");
    auto q = query("SELECT codigo, nome, \"qtd\"\"x\"\n"
                   "FROM ordem_teste\n"
                   "WHERE codigo <= :limite");
    q->ParamByName("limite").AsInteger(3);
    q->Open();

    OrdenaQueryPorCampo(*q, q->Fields(1).FieldName());
    EXPECT_EQ(coluna(*q, "NOME"), (std::vector<std::string>{"Ana", "Bruno", "Carla"}));
    OrdenaQueryPorCampo(*q, q->Fields(2).FieldName());
    EXPECT_EQ(q->Fields(2).FieldName(), "QTD\"X");
    EXPECT_EQ(coluna(*q, "CODIGO"), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(q->SQL.Count(), 6);

    // A subquery that orders its own rows keeps its ordering; the sort orders the whole.
    auto sub = query("SELECT * FROM (\n"
                     "SELECT codigo, nome FROM ordem_teste\n"
                     "/* Clausula WHERE */\n"
                     "/* Clausula ORDER BY */\n"
                     "ORDER BY codigo DESC LIMIT 3\n"
                     ") x");
    sub->Open();
    OrdenaQueryPorCampo(*sub, "NOME");
    EXPECT_EQ(coluna(*sub, "NOME"), (std::vector<std::string>{"Ana", "Bruno", "Zeca"}));

    // A text that cannot take an ORDER BY fails on opening; the query stays closed and the cursor
    // is the default one again.
    auto ruim = query("SELECT codigo FROM ordem_teste FOR UPDATE");
    EXPECT_ANY_THROW(OrdenaQueryPorCampo(*ruim, "CODIGO"));
    EXPECT_FALSE(ruim->Active());
    EXPECT_EQ(ruim->SQL.Lines().back(), "ORDER BY \"CODIGO\"");
    EXPECT_EQ(ui::screen().Cursor(), ui::Cursor::Default);
}

// A consult window with a plain data grid whose title click sorts, as descendants wire it.
class ConsultaComGrade : public TF_Consult_Form5 {
public:
    ConsultaComGrade(ui::Component* owner, db::Query& query) : TF_Consult_Form5(owner), fonte(query) {
        DBGrid1 = new ui::DBGrid(this, "DBGrid1");
        DBGrid1->SetBounds(8, 48, 300, 150);
        DBGrid1->SetDataSource(&fonte);
        DBGrid1->OnTitleClick = [this](ui::GridView&, ui::Column* c) { CliqueTitulo(c); };
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->SetBounds(8, 210, 100, 21);
    }
    db::DataSource fonte;
    ui::DBGrid* DBGrid1;
    ui::Edit* Edit1;
};

TEST_F(TitleClickSortOnServer, AGridTitleClickSortsAndEnterWalksTheGridColumns) {
    exec("CREATE TABLE grade_teste (codigo integer, nome varchar(20), valor numeric(10,2))");
    exec("INSERT INTO grade_teste VALUES (1, 'Carla', 3), (2, 'Ana', 1), (3, 'Bruno', 2)");
    auto q = query("SELECT codigo, nome, valor FROM grade_teste\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
                   "ORDER BY codigo");
    q->Open();
    auto* f = ui::CreateForm<ConsultaComGrade>(nullptr, *q);
    mostra(*f);
    f->DBGrid1->CreateDefaultColumns();
    ASSERT_EQ(f->DBGrid1->FieldCount(), 3);

    QHeaderView* titulos = nullptr;
    for (auto* h : f->DBGrid1->findChildren<QHeaderView*>())
        if (h->orientation() == Qt::Horizontal && !titulos) titulos = h;
    ASSERT_NE(titulos, nullptr);
    emit titulos->sectionClicked(1);
    EXPECT_EQ(coluna(*q, "NOME"), (std::vector<std::string>{"Ana", "Bruno", "Carla"}));
    EXPECT_EQ(q->SQL.Lines().back(), "ORDER BY \"NOME\"");
    EXPECT_EQ(q->SQL.Count(), 4);

    f->DBGrid1->SetFocus();
    ASSERT_EQ(f->ActiveControl(), f->DBGrid1);
    f->DBGrid1->SetSelectedIndex(1);
    QWidget* alvo = QApplication::focusWidget();
    tecla(alvo, Qt::Key_Return);
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 2);
    tecla(alvo, Qt::Key_Return);
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 0);
    EXPECT_EQ(f->ActiveControl(), f->DBGrid1);
    f->Free();
}

} // namespace
