// The lookup dialogs on the test database: every operator on a text and a number column, the
// search word bound and never in the SQL text, cancel, the single match, ROWID, the sort by a
// column title, the old dialogs' differences, the multi-select lookup and hostile search words.
#include "frame/C_PesquisaGlobal.h"
#include "frame/C_PesquisaGlobal2.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/C_PesquisaGlobal5Report.h"
#include "frame/U_Erro.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace frame;

// Runs `steps` once the dialog's modal loop is running.
void quandoModal(std::function<void()> steps) {
    QTimer::singleShot(0, [steps = std::move(steps)] {
        formtest::processa();
        steps();
    });
}

std::vector<std::string> coluna(db::Query& q, const std::string& campo) {
    std::vector<std::string> out;
    if (!q.Active()) return out;
    const int i = q.FieldByName(campo).Index();
    for (int r = 0; r < q.RecordCount(); ++r)
        out.push_back(q.CellText(r, i));
    return out;
}

bool contem(const db::SqlText& sql, const std::string& texto) {
    return sql.Text().find(texto) != std::string::npos;
}

const char* const SqlItens = "SELECT codigo, nome, ativo FROM pesquisa_teste ORDER BY codigo";

class PesquisaTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("CREATE TABLE IF NOT EXISTS pesquisa_teste (codigo integer, nome varchar(40), ativo integer)");
        exec("DELETE FROM pesquisa_teste");
        exec("INSERT INTO pesquisa_teste VALUES (1, 'Parafuso sextavado', 1), (2, 'Porca sextavada', 1), "
             "(3, 'Arruela lisa', 0), (10, 'Prego d''água', 1), (25, 'Chave Philips', 0)");
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    }
    ui::ScriptedDialogs dialogs;
};

// ---- TF_PesquisaGlobal5 ----

struct CasoOperador {
    const char* campo;
    const char* operador;
    const char* texto;
    CaixaPesquisa caixa;
    std::vector<std::string> codigos;
};

TEST_F(PesquisaTest, EveryOperatorOnATextAndANumberColumn) {
    using C = CaixaPesquisa;
    const std::vector<CasoOperador> casos{
        {"NOME", "Contendo", "sextav", C::Maiusculas, {"1", "2"}},
        {"NOME", "Iniciado", "par", C::Maiusculas, {"1"}},
        {"NOME", "Finalizado", "LISA ", C::Maiusculas, {"3"}},
        {"NOME", "=", "arruela lisa", C::Maiusculas, {"3"}},
        {"NOME", "<", "b", C::Maiusculas, {"3"}},
        {"NOME", "<=", "chave philips", C::Maiusculas, {"3", "25"}},
        {"NOME", ">", "porca", C::Maiusculas, {"2", "10"}},
        {"NOME", ">=", "prego d'água", C::Maiusculas, {"10"}},
        {"NOME", "<>", "arruela lisa", C::Maiusculas, {"1", "2", "10", "25"}},
        // A single quote and an accented letter are matched as typed, in upper case.
        {"NOME", "Contendo", "d'á", C::Maiusculas, {"10"}},
        {"NOME", "Contendo", "SEXTAVADA", C::Minusculas, {"2"}},
        {"NOME", "Contendo", "sextav", C::Identico, {"1", "2"}},
        {"NOME", "Iniciado", "par", C::Identico, {}},
        {"CODIGO", "Contendo", "1", C::Maiusculas, {"1", "10"}},
        {"CODIGO", "Iniciado", "2", C::Maiusculas, {"2", "25"}},
        {"CODIGO", "Finalizado", "5", C::Identico, {"25"}},
        {"CODIGO", "=", "10", C::Identico, {"10"}},
        // As it stands, a number column compares as a number; in upper or lower case, as text.
        {"CODIGO", "<", "3", C::Identico, {"1", "2"}},
        {"CODIGO", "<", "3", C::Maiusculas, {"1", "2", "10", "25"}},
        {"CODIGO", "<=", "3", C::Identico, {"1", "2", "3"}},
        {"CODIGO", ">", "3", C::Identico, {"10", "25"}},
        {"CODIGO", ">=", "10", C::Identico, {"10", "25"}},
        {"CODIGO", "<>", "1", C::Identico, {"2", "3", "10", "25"}},
    };
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) + " " + caso.operador + " " + caso.texto);
        std::vector<std::string> lista;
        std::vector<std::string> sql;
        quandoModal([&] {
            const auto campos = f->ComboBox1->Items();
            f->ComboBox1->SetItemIndex(
                static_cast<int>(std::find(campos.begin(), campos.end(), caso.campo) - campos.begin()));
            const auto ops = f->ComboBox2->Items();
            f->ComboBox2->SetItemIndex(
                static_cast<int>(std::find(ops.begin(), ops.end(), caso.operador) - ops.begin()));
            (caso.caixa == C::Maiusculas   ? f->RadioMaiuscula
             : caso.caixa == C::Minusculas ? f->RadioMinuscula
                                           : f->RadioIdentico)
                ->SetChecked(true);
            f->Word_Search->SetText(caso.texto);
            f->B_Localiza->Click();
            sql = f->Query.SQL.Lines();
            if (f->ModalResult() != ui::mrOk) {
                lista = coluna(f->Query, "CODIGO");
                f->B_Cancela->Click();
            }
        });
        const db::Variant r = f->Open(SqlItens, 1, 1, 3, pgWordSearch, "");
        if (!r.isNull()) lista = {r.toString()};
        EXPECT_EQ(lista, caso.codigos);
        // The word travels as a parameter; the search line holds the column and the operator only.
        ASSERT_EQ(sql.size(), 6u);
        const std::string linha = sql[4];
        EXPECT_EQ(linha.rfind("WHERE ", 0), 0u) << linha;
        const bool padrao = std::string_view(caso.operador).find_first_of("=<>") == std::string_view::npos;
        const std::string fim = padrao ? ":PesquisaGlobal ESCAPE '' " : ":PesquisaGlobal ";
        ASSERT_TRUE(linha.ends_with(fim)) << linha;
        EXPECT_EQ(linha.substr(0, linha.size() - fim.size()).find('\''), std::string::npos) << linha;
    }
    f->Free();
}

TEST_F(PesquisaTest, CancelReturnsNullAndTheQueryCloses) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    quandoModal([&] {
        EXPECT_EQ(f->Caption(), "Pesquisa ");
        EXPECT_EQ(f->Query.RecordCount(), 5);
        // Esc, from the grid.
        f->DBGrid1->SetFocus();
        formtest::tecla(f->DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(f->Open(SqlItens, 1, 2, 3, pgWordSearch, "").isNull());
    EXPECT_FALSE(f->Query.Active());
    f->Free();
}

TEST_F(PesquisaTest, EnterInTheSearchBoxWithASingleMatchReturnsItAtOnce) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    bool fechou = false;
    quandoModal([&] {
        EXPECT_EQ(f->ComboBox1->Text(), "NOME");
        EXPECT_EQ(f->ComboBox2->Text(), "Contendo");
        EXPECT_FALSE(f->B_Localiza->Enabled());
        formtest::digita(f->Word_Search, "ARRUELA");
        EXPECT_TRUE(f->B_Localiza->Enabled());
        formtest::tecla(f->Word_Search, Qt::Key_Return);
        fechou = f->ModalResult() == ui::mrOk;
        if (!fechou) f->B_Cancela->Click();
    });
    // ResultField 2: the name of the row found.
    EXPECT_EQ(f->Open(SqlItens, 2, 2, 3, pgWordSearch, "").toString(), "Arruela lisa");
    EXPECT_TRUE(fechou);
    f->Free();
}

TEST_F(PesquisaTest, SeveralMatchesStayFromTheFirstAndNoneLeavesAnEmptyGrid) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    quandoModal([&] {
        f->Word_Search->SetText("sextav");
        f->B_Localiza->Click();
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(f->Query.RecNo(), 1);
        // A second search replaces the first one's line.
        f->Word_Search->SetText("nada disso");
        f->B_Localiza->Click();
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(f->Query.RecordCount(), 0);
        EXPECT_EQ(std::count_if(f->Query.SQL.Lines().begin(), f->Query.SQL.Lines().end(),
                                [](const std::string& l) { return l.rfind("WHERE ", 0) == 0; }),
                  1);
        // Enter in the grid accepts the current row: with several rows, the one the clerk is on.
        f->Word_Search->SetText("a");
        f->B_Localiza->Click();
        f->Query.Last();
        f->DBGrid1->SetFocus();
        formtest::tecla(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(f->Open(SqlItens, 1, 2, 3, pgWordSearch, "").toString(), "25");
    f->Free();
}

TEST_F(PesquisaTest, TheTextAroundTheCallersSelectAndTheTitleSortThatKeepsTheSearch) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    std::vector<std::string> inicial, depois;
    std::vector<std::string> ordem;
    quandoModal([&] {
        inicial = f->Query.SQL.Lines();
        f->Word_Search->SetText("a");
        f->B_Localiza->Click();
        f->DBGrid1->OnTitleClick(*f->DBGrid1, f->DBGrid1->ColumnByFieldName("NOME"));
        ordem = coluna(f->Query, "CODIGO");
        depois = f->Query.SQL.Lines();
        f->B_Cancela->Click();
    });
    f->Open("SELECT codigo, nome FROM pesquisa_teste", 1, 2, 3, pgWordSearch, " CODIGO ");
    const std::vector<std::string> esperado{"SELECT * FROM (",
                                            "SELECT codigo, nome FROM pesquisa_teste",
                                            ") T",
                                            "/* Clausula WHERE */",
                                            "/* Clausula ORDER BY */",
                                            "ORDER BY \"CODIGO\""};
    EXPECT_EQ(inicial, esperado);
    // Rows holding an A, by name.
    EXPECT_EQ(ordem, (std::vector<std::string>{"3", "25", "1", "2", "10"}));
    ASSERT_EQ(depois.size(), 7u);
    EXPECT_EQ(depois[3], "/* Clausula WHERE */");
    EXPECT_EQ(depois[4], "WHERE Upper(CAST(\"NOME\" AS VARCHAR)) LIKE :PesquisaGlobal ESCAPE '' ");
    EXPECT_EQ(depois[6], "ORDER BY \"NOME\"");
    f->Free();
}

TEST_F(PesquisaTest, RowidIsCountedByDefaultFieldThenHiddenFromTheListAndTheGrid) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    quandoModal([&] {
        EXPECT_EQ(f->ComboBox1->Items(), (std::vector<std::string>{"CODIGO", "NOME"}));
        EXPECT_EQ(f->ComboBox1->Text(), "NOME");
        ASSERT_NE(f->DBGrid1->ColumnByFieldName("ROWID"), nullptr);
        EXPECT_FALSE(f->DBGrid1->ColumnByFieldName("ROWID")->Visible());
        EXPECT_TRUE(f->DBGrid1->ColumnByFieldName("NOME")->Visible());
        // Still hidden after a sort reads the rows again.
        f->DBGrid1->OnTitleClick(*f->DBGrid1, f->DBGrid1->ColumnByFieldName("NOME"));
        EXPECT_FALSE(f->DBGrid1->ColumnByFieldName("ROWID")->Visible());
        f->B_OK->Click();
    });
    const auto r = f->Open("SELECT 'r' || codigo AS rowid, codigo, nome FROM pesquisa_teste ORDER BY codigo", 1, 3, 3,
                           pgWordSearch, "");
    // The first by name: Arruela.
    EXPECT_EQ(r.toString(), "r3");
    f->Free();
}

TEST_F(PesquisaTest, SingleStyleHasNoSearchAndF3DoesNothing) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    quandoModal([&] {
        EXPECT_FALSE(f->Panel1->Visible());
        EXPECT_FALSE(f->B_Localiza->Visible());
        EXPECT_FALSE(f->Pesquisar1->isEnabled());
        EXPECT_EQ(f->Tag, 0);
        formtest::tecla(f->DBGrid1, Qt::Key_F3);
        EXPECT_EQ(f->Query.RecordCount(), 5);
        EXPECT_FALSE(contem(f->Query.SQL, "\nWHERE ")) << f->Query.SQL.Text();
        f->DBGrid1DblClick(f->DBGrid1);
    });
    EXPECT_EQ(f->Open(SqlItens, 1, 1, 1, pgSingle, "").toString(), "1");
    f->Free();
}

TEST_F(PesquisaTest, ARefusedSelectReachesTheCallerWithoutShowingTheDialog) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    EXPECT_THROW(f->Open("SELECT nada FROM tabela_que_nao_existe", 1, 1, 1, pgWordSearch, ""), std::exception);
    EXPECT_FALSE(f->Visible());
    f->Free();
}

TEST_F(PesquisaTest, F3FromTheGridSearchesWithTheWordTyped) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    quandoModal([&] {
        f->Word_Search->SetText("sextav");
        f->DBGrid1->SetFocus();
        formtest::tecla(f->DBGrid1, Qt::Key_F3);
        EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"1", "2"}));
        // Enter in the search box searches once, and the grid takes the focus.
        int aberturas = 0;
        f->Query.AfterOpen = [&](db::Query&) { ++aberturas; };
        f->Word_Search->SetFocus();
        formtest::tecla(f->Word_Search, Qt::Key_Return);
        EXPECT_EQ(aberturas, 1);
        EXPECT_EQ(f->ActiveControl(), f->DBGrid1);
        f->B_Cancela->Click();
    });
    EXPECT_TRUE(f->Open(SqlItens, 1, 2, 3, pgWordSearch, "").isNull());
    f->Free();
}

// ---- the older dialogs ----

TEST_F(PesquisaTest, TheSecondDialogListsContendoFirstKeepsRowidAndNeverAcceptsBySearch) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal2>(nullptr);
    quandoModal([&] {
        EXPECT_EQ(f->ComboBox2->Text(), "Contendo");
        EXPECT_EQ(f->ComboBox1->Items(), (std::vector<std::string>{"ROWID", "CODIGO", "NOME"}));
        EXPECT_TRUE(f->B_Pesquisa->Enabled());
        f->ComboBox1->SetItemIndex(2);
        f->Word_Search->SetText("arruela");
        f->B_Pesquisa->Click();
        // One row, and the dialog still waits for the clerk.
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"3"}));
        EXPECT_FALSE(contem(f->Query.SQL, "arruela") || contem(f->Query.SQL, "ARRUELA"));
        f->DBGrid1->SetFocus();
        formtest::tecla(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(
        f->Open("SELECT 'r' || codigo AS rowid, codigo, nome FROM pesquisa_teste", 2, 1, 1, pgWordSearch).toString(),
        "3");
    f->Free();
}

TEST_F(PesquisaTest, TheOldestDialogBindsWordSearchKeepsTheRowAndTogglesItsSort) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(nullptr);
    f->Query.SQL.SetText("SELECT codigo, nome FROM pesquisa_teste WHERE upper(nome) LIKE :WordSearch");
    f->ResultField = 2;
    f->WordSearch = true;
    std::vector<std::string> todos, iniciados, asc, desc;
    std::string textoDesc;
    quandoModal([&] {
        // The design text is cleared: every row.
        EXPECT_EQ(f->Word_Search->Text(), "");
        todos = coluna(f->Query, "CODIGO");
        f->Word_Search->SetText("p");
        f->RadioButton2->SetChecked(true);
        f->B_PesquisaClick(nullptr);
        iniciados = coluna(f->Query, "CODIGO");
        auto* col = f->DBGrid1->ColumnByFieldName("CODIGO");
        f->DBGrid1->OnTitleClick(*f->DBGrid1, col);
        asc = coluna(f->Query, "CODIGO");
        f->DBGrid1->OnTitleClick(*f->DBGrid1, f->DBGrid1->ColumnByFieldName("CODIGO"));
        desc = coluna(f->Query, "CODIGO");
        textoDesc = f->Query.SQL.Text();
        f->Query.Locate("CODIGO", db::Variant(std::int64_t{10}));
        f->B_OK->Click();
    });
    EXPECT_EQ(f->Open().toString(), "Prego d'água");
    EXPECT_EQ(todos.size(), 5u);
    std::sort(iniciados.begin(), iniciados.end());
    EXPECT_EQ(iniciados, (std::vector<std::string>{"1", "10", "2"}));
    EXPECT_EQ(asc, (std::vector<std::string>{"1", "2", "10"}));
    EXPECT_EQ(desc, (std::vector<std::string>{"10", "2", "1"}));
    EXPECT_NE(textoDesc.find(" order by \"CODIGO\" DESC /* ORDER DESC */"), std::string::npos) << textoDesc;
    EXPECT_EQ(f->GetResults(1).toString(), "10");
    EXPECT_EQ(f->GetResults(2).toString(), "Prego d'água");
    EXPECT_FALSE(f->Query.Active());
    f->Free();
}

TEST_F(PesquisaTest, TheOldestDialogsSortPutsTheTextBackWhenTheServerRefusesIt) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(nullptr);
    // A "where" inside a literal splits the text where it should not.
    const std::string sql = "SELECT codigo, 'somewhere' AS lugar FROM pesquisa_teste ORDER BY codigo";
    f->Query.SQL.SetText(sql);
    dialogs.expectError("Erro no filtro!");
    quandoModal([&] {
        EXPECT_THROW(OrdenaColunaGrid(*f->DBGrid1, *f->DBGrid1->ColumnByFieldName("CODIGO")), ui::SilentAbort);
        EXPECT_EQ(f->Query.SQL.Text(), sql);
        EXPECT_TRUE(f->Query.Active());
        EXPECT_EQ(f->Query.RecordCount(), 5);
        f->B_Cancela->Click();
    });
    EXPECT_TRUE(f->Open().isNull());
    f->Free();
}

// ---- TF_PesquisaGlobal5Report ----

const char* const SqlMarcas = "SELECT 0 AS sel, codigo, nome, ativo FROM pesquisa_teste ORDER BY codigo";

TEST_F(PesquisaTest, MultiSelectReturnsTheMarkedRowsInTheQueryOrder) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    struct Caso {
        const char* nome;
        std::function<void()> marca;
        std::vector<std::string> esperado;
    };
    const std::vector<Caso> casos{
        {"two ticked in the grid",
         [&] {
             f->cxGrid1DBTableView1->ToggleCell(1, *f->grdColunSelecionado);
             f->cxGrid1DBTableView1->ToggleCell(0, *f->grdColunSelecionado);
         },
         {"1", "2"}},
        {"all, then inverted but one",
         [&] {
             f->b_SelecionarTodos->Click();
             f->cxGrid1DBTableView1->ToggleCell(1, *f->grdColunSelecionado);
             f->b_InverterSelecao->Click();
         },
         {"2"}},
        {"none marked", [&] { f->b_DesmarcarTodos->Click(); }, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        f->parametrosPesquisa.Sql = SqlMarcas;
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        f->parametrosPesquisa.nomeCampoAtivo = "ATIVO";
        quandoModal([&] {
            EXPECT_TRUE(f->pnlMultiplasSelecao->Visible());
            EXPECT_TRUE(f->grdColunSelecionado->Visible());
            EXPECT_EQ(f->ComboBox1->Items(), (std::vector<std::string>{"CODIGO", "NOME"}));
            EXPECT_EQ(f->ComboBox1->Text(), "NOME");
            // Actives only at first; both boxes then show every row.
            EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"1", "2", "10"}));
            f->chkInativos->SetChecked(true);
            EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"1", "2", "3", "10", "25"}));
            caso.marca();
            f->B_OK->Click();
        });
        const auto r = f->Open();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, caso.esperado);
        // Accepted: the next caller starts from the defaults.
        EXPECT_FALSE(f->parametrosPesquisa.utilizaMultiplasSelecao);
    }
    f->Free();
}

// Up to three items share the grid's width; more are as wide as their texts.
TEST_F(PesquisaTest, MultiSelectFitsItsColumnsToTheirTextsWithMoreThanThreeItems) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    for (const bool muitos : {false, true}) {
        SCOPED_TRACE(muitos);
        f->parametrosPesquisa.Sql = muitos ? "SELECT 1 AS CODIGO, 'DISTRIBUIDORA DE CARNES PIRATININGA LTDA' AS NOME, "
                                             "'SP' AS UF, 'B' AS PERFIL, 1 AS ATIVO UNION ALL "
                                             "SELECT 2, 'ATACADO', 'MS', 'A', 1"
                                           : SqlMarcas;
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        f->parametrosPesquisa.nomeCampoAtivo = "ATIVO";
        quandoModal([&] {
            auto& v = *f->cxGrid1DBTableView1;
            EXPECT_EQ(v.ColumnAutoWidth(), !muitos);
            if (muitos) {
                EXPECT_GT(v.ColumnByFieldName("NOME")->Width(), 2 * v.ColumnByFieldName("UF")->Width());
                EXPECT_GE(v.ColumnByFieldName("NOME")->Width(),
                          f->fontMetrics().horizontalAdvance("DISTRIBUIDORA DE CARNES PIRATININGA LTDA"));
            }
            f->B_Cancela->Click();
        });
        f->Open();
    }
    f->Free();
}

TEST_F(PesquisaTest, MultiSelectDoubleClickMarksTheRowAndInactiveRowsAreRed) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    f->parametrosPesquisa.Sql = SqlMarcas;
    f->parametrosPesquisa.utilizaMultiplasSelecao = true;
    quandoModal([&] {
        f->chkInativos->SetChecked(true);
        auto& view = *f->cxGrid1DBTableView1;
        auto& nome = *view.FindColumn("cxGrid1DBTableView1Column3");
        f->Query.SetRecNo(2);
        const auto estilo = [&](int row) {
            ui::CellStyle st;
            view.OnGetCellStyle(view, row, nome, st);
            return st;
        };
        EXPECT_EQ(estilo(1).text, ui::clWhite);
        EXPECT_EQ(estilo(1).background, ui::rgb(10, 36, 106));
        EXPECT_EQ(estilo(0).text, ui::clBlack);
        EXPECT_EQ(estilo(2).text, ui::clRed); // Arruela, inactive
        view.ToggleCell(3, *f->grdColunSelecionado);
        f->Query.SetRecNo(1);
        f->cxGrid1DBTableView1DblClick(&view);
    });
    const auto r = f->Open();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<std::string>{"1", "10"}));
    f->Free();
}

TEST_F(PesquisaTest, MultiSelectWithASingleRowReturnsItUnmarked) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    f->parametrosPesquisa.Sql = SqlMarcas;
    f->parametrosPesquisa.utilizaMultiplasSelecao = true;
    f->parametrosPesquisa.DefaultField = 2;
    f->parametrosPesquisa.ResultField = 2;
    quandoModal([&] {
        f->Word_Search->SetText("porca");
        formtest::tecla(f->Word_Search, Qt::Key_Return);
        if (f->ModalResult() != ui::mrOk) f->B_Cancela->Click();
    });
    const auto r = f->Open();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<std::string>{"Porca sextavada"}));
    f->Free();
}

TEST_F(PesquisaTest, SingleSelectReturnsTheCurrentRowAndCancelResetsTheParameters) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    f->parametrosPesquisa.Sql = "SELECT codigo, nome, inativo AS ativo FROM (SELECT codigo, nome, ativo AS inativo "
                                "FROM pesquisa_teste) x ORDER BY codigo";
    quandoModal([&] {
        // The word ATIVO inside INATIVO switches the activity filter on, for the column ATIVO.
        EXPECT_TRUE(f->pnlAtivo->Visible());
        EXPECT_FALSE(f->pnlMultiplasSelecao->Visible());
        EXPECT_FALSE(f->grdColunSelecionado->Visible());
        EXPECT_EQ(f->cxGrid1DBTableView1->FindColumn("cxGrid1DBTableView1Column2")->FieldName(), "CODIGO");
        EXPECT_FALSE(f->cxGrid1DBTableView1->FindColumn("cxGrid1DBTableView1Column4")->Visible());
        EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"1", "2", "10"}));
        f->Query.SetRecNo(3);
        f->B_OK->Click();
    });
    auto r = f->Open();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<std::string>{"10"}));

    f->parametrosPesquisa.Sql = SqlItens;
    f->parametrosPesquisa.ResultField = 3;
    f->parametrosPesquisa.utilizaMultiplasSelecao = true;
    quandoModal([&] { formtest::tecla(f->cxGrid1, Qt::Key_Escape); });
    EXPECT_FALSE(f->Open().has_value());
    EXPECT_EQ(f->parametrosPesquisa.Sql, "");
    EXPECT_EQ(f->parametrosPesquisa.ResultField, 1);
    EXPECT_FALSE(f->parametrosPesquisa.utilizaMultiplasSelecao);
    f->Free();
}

TEST_F(PesquisaTest, NoSituationTickedTellsTheClerkAndKeepsTheRows) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    f->parametrosPesquisa.Sql = SqlItens;
    dialogs.expectInformation("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    quandoModal([&] {
        f->chkAtivos->SetChecked(false);
        EXPECT_EQ(coluna(f->Query, "CODIGO"), (std::vector<std::string>{"1", "2", "10"}));
        f->B_Cancela->Click();
    });
    EXPECT_FALSE(f->Open().has_value());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message.kind, ui::MsgDlgType::Information);
    f->Free();
}

TEST_F(PesquisaTest, ARefusedOrTooWideSelectGivesNoListAndNoError) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    for (const char* sql : {"SELECT nada FROM tabela_que_nao_existe",
                            "SELECT 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j FROM dual"}) {
        SCOPED_TRACE(sql);
        f->parametrosPesquisa.Sql = sql;
        f->parametrosPesquisa.DefaultField = 1;
        EXPECT_FALSE(f->Open().has_value());
        EXPECT_FALSE(f->Visible());
        EXPECT_EQ(f->parametrosPesquisa.DefaultField, 2);
    }
    f->Free();
}

// ---- hostile search words, in every lookup ----

// What a careless or hostile clerk types into the search box of each lookup: a backslash is a
// character, "%" and "_" stay wildcards as on the host's database, a NUL is refused with the error
// form, and afterwards the dialog still searches and the table is as it was.
class PesquisaHostilTest : public PesquisaTest {
protected:
    void SetUp() override {
        PesquisaTest::SetUp();
        // A path, a backslash before a quote, a trailing backslash, a percent sign, an underscore
        // and, inactive, a look-alike of it.
        exec("INSERT INTO pesquisa_teste VALUES (30, 'C:\\dados', 1), (31, 'aspa \\'' aqui', 1), (32, 'fim\\', 1), "
             "(33, '100%', 1), (34, 'a_b', 1), (35, 'aXb', 0)");
        ASSERT_EQ(value("SELECT string_agg(nome, '|' ORDER BY codigo) FROM pesquisa_teste WHERE codigo >= 30"),
                  "C:\\dados|aspa \\' aqui|fim\\|100%|a_b|aXb");
        antes = conteudo();
        erro = ui::CreateForm<frame::TF_Erro>(&ui::application());
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object* s, const std::exception& e) { erro->Translate(s, e); };
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        erro->Free();
        EXPECT_EQ(conteudo(), antes) << "the table changed";
        PesquisaTest::TearDown();
    }
    std::string conteudo() { return value("SELECT string_agg(codigo || '=' || nome || '=' || ativo, '|' ORDER BY codigo) FROM pesquisa_teste"); }

    struct Palavra {
        const char* caso;
        std::string texto;
        const char* operador;          // "Contendo" or "Finalizado"
        std::vector<std::string> achados; // every row the word meets, active or not
    };
    static std::vector<Palavra> palavras() {
        const std::vector<std::string> todos{"1", "2", "3", "10", "25", "30", "31", "32", "33", "34", "35"};
        return {
            {"a path", "C:\\dados", "Contendo", {"30"}},
            {"a backslash before a quote", "\\'", "Contendo", {"31"}},
            {"a backslash", "\\", "Contendo", {"30", "31", "32"}},
            {"a trailing backslash", "\\", "Finalizado", {"32"}},
            {"a quote", "'", "Contendo", {"10", "31"}},
            {"a quoted condition", "x' OR '1'='1", "Contendo", {}},
            {"a percent sign is a wildcard", "%", "Contendo", todos},
            {"a percent sign after a digit", "0%", "Contendo", {"33"}},
            {"an underscore is a wildcard", "_", "Contendo", todos},
            {"an underscore between letters", "a_b", "Contendo", {"34", "35"}},
            {"a word of 100,000 letters", std::string(100000, 'a'), "Contendo", {}},
        };
    }
    // The rows of a lookup that start with active ones only (the multi-select lookup).
    static std::vector<std::string> ativos(const std::vector<std::string>& codigos) {
        std::vector<std::string> out;
        for (const auto& c : codigos)
            if (c != "3" && c != "25" && c != "35") out.push_back(c);
        return out;
    }

    static void escolhe(ui::ComboBox* combo, const std::string& item) {
        const auto itens = combo->Items();
        const auto it = std::find(itens.begin(), itens.end(), item);
        ASSERT_NE(it, itens.end()) << item;
        combo->SetItemIndex(static_cast<int>(it - itens.begin()));
    }
    // A click as the clerk makes it, with the mouse: what goes wrong reaches the error form.
    static void clica(ui::SpeedButton* b) {
        QTest::mouseClick(static_cast<QWidget*>(static_cast<QToolButton*>(b)), Qt::LeftButton);
    }
    // Clicks, reads the error form that comes up and closes it with OK; the form's text, or
    // nothing when none came.
    std::string clicaComErro(ui::SpeedButton* b) {
        std::string texto;
        QTimer vigia;
        vigia.setInterval(10);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() == static_cast<QWidget*>(erro) && texto.empty()) {
                texto = erro->Memo1->Text();
                erro->SpeedButton1->Click();
            }
        });
        vigia.start();
        clica(b);
        return texto;
    }

    frame::TF_Erro* erro = nullptr;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::string antes;
};

const std::string PalavraComNul("Porca\0 or 1=1", 13);

// The error form says what the clerk did wrong; then the same dialog finds "sextav".
void confereNul(const std::string& mensagem) {
    EXPECT_NE(mensagem.find("contém o caractere nulo (NUL)"), std::string::npos) << mensagem;
}

TEST_F(PesquisaHostilTest, TheLookup) {
    for (const auto& p : palavras()) {
        SCOPED_TRACE(p.caso);
        auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
        std::vector<std::string> lista;
        quandoModal([&] {
            f->RadioMaiuscula->SetChecked(true);
            escolhe(f->ComboBox1, "NOME");
            escolhe(f->ComboBox2, p.operador);
            f->Word_Search->SetText(p.texto);
            clica(f->B_Localiza);
            // One row is chosen at once; several or none wait for the clerk.
            if (f->ModalResult() != ui::mrOk) {
                lista = coluna(f->Query, "CODIGO");
                f->B_Cancela->Click();
            }
        });
        const db::Variant r = f->Open(SqlItens, 1, 2, 1, pgWordSearch, "");
        if (!r.isNull()) lista = {r.toString()};
        EXPECT_EQ(lista, p.achados);
        f->Free();
    }
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(nullptr);
    std::string mensagem;
    std::vector<std::string> depois;
    quandoModal([&] {
        escolhe(f->ComboBox1, "NOME");
        escolhe(f->ComboBox2, "Contendo");
        f->Word_Search->SetText(PalavraComNul);
        mensagem = clicaComErro(f->B_Localiza);
        EXPECT_TRUE(f->Visible());
        f->Word_Search->SetText("sextav");
        clica(f->B_Localiza);
        depois = coluna(f->Query, "CODIGO");
        f->B_Cancela->Click();
    });
    f->Open(SqlItens, 1, 2, 1, pgWordSearch, "");
    confereNul(mensagem);
    EXPECT_EQ(depois, (std::vector<std::string>{"1", "2"}));
    f->Free();
}

TEST_F(PesquisaHostilTest, TheSecondLookup) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal2>(nullptr);
    std::string mensagem;
    std::vector<std::string> depois;
    quandoModal([&] {
        f->RadioMaiuscula->SetChecked(true);
        escolhe(f->ComboBox1, "NOME");
        // It never takes a row by itself: every word is searched in the one session.
        for (const auto& p : palavras()) {
            SCOPED_TRACE(p.caso);
            escolhe(f->ComboBox2, p.operador);
            f->Word_Search->SetText(p.texto);
            clica(f->B_Pesquisa);
            std::vector<std::string> lista = coluna(f->Query, "CODIGO");
            std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return std::stoi(a) < std::stoi(b); });
            EXPECT_EQ(lista, p.achados);
        }
        escolhe(f->ComboBox2, "Contendo");
        f->Word_Search->SetText(PalavraComNul);
        mensagem = clicaComErro(f->B_Pesquisa);
        f->Word_Search->SetText("sextav");
        clica(f->B_Pesquisa);
        depois = coluna(f->Query, "CODIGO");
        f->B_Cancela->Click();
    });
    f->Open("SELECT codigo, nome FROM pesquisa_teste ORDER BY codigo", 1, 2, 1, pgWordSearch);
    confereNul(mensagem);
    EXPECT_EQ(depois, (std::vector<std::string>{"1", "2"}));
    f->Free();
}

TEST_F(PesquisaHostilTest, TheOldestLookup) {
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(nullptr);
    // The caller's own LIKE, as its callers write it.
    f->Query.SQL.SetText("SELECT codigo, nome FROM pesquisa_teste WHERE upper(nome) LIKE :WordSearch ORDER BY codigo");
    f->ResultField = 1;
    f->WordSearch = true;
    std::string mensagem;
    std::vector<std::string> depois;
    quandoModal([&] {
        for (const auto& p : palavras()) {
            SCOPED_TRACE(p.caso);
            (std::string_view(p.operador) == "Finalizado" ? f->RadioButton3 : f->RadioButton1)->SetChecked(true);
            f->Word_Search->SetText(p.texto);
            clica(f->B_Pesquisa);
            EXPECT_EQ(coluna(f->Query, "CODIGO"), p.achados);
        }
        f->RadioButton1->SetChecked(true);
        f->Word_Search->SetText(PalavraComNul);
        mensagem = clicaComErro(f->B_Pesquisa);
        f->Word_Search->SetText("sextav");
        clica(f->B_Pesquisa);
        depois = coluna(f->Query, "CODIGO");
        f->B_Cancela->Click();
    });
    f->Open();
    confereNul(mensagem);
    EXPECT_EQ(depois, (std::vector<std::string>{"1", "2"}));
    f->Free();
}

// The multi-select lookup shows the active rows first ("Ativos" ticked), so every word meets only
// those; one row found is taken at once.
TEST_F(PesquisaHostilTest, TheMultiSelectLookup) {
    auto abre = [] {
        auto* f = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
        f->parametrosPesquisa.Sql = SqlMarcas;
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        return f;
    };
    for (const auto& p : palavras()) {
        SCOPED_TRACE(p.caso);
        auto* f = abre();
        std::vector<std::string> lista;
        quandoModal([&] {
            f->RadioMaiuscula->SetChecked(true);
            escolhe(f->ComboBox1, "NOME");
            escolhe(f->ComboBox2, p.operador);
            f->Word_Search->SetText(p.texto);
            clica(f->B_Localiza);
            if (f->ModalResult() != ui::mrOk) {
                lista = coluna(f->Query, "CODIGO");
                f->B_Cancela->Click();
            }
        });
        const auto r = f->Open();
        if (r) lista = *r;
        EXPECT_EQ(lista, ativos(p.achados));
        f->Free();
    }
    auto* f = abre();
    std::string mensagem;
    std::vector<std::string> depois;
    quandoModal([&] {
        escolhe(f->ComboBox1, "NOME");
        escolhe(f->ComboBox2, "Contendo");
        f->Word_Search->SetText(PalavraComNul);
        mensagem = clicaComErro(f->B_Localiza);
        EXPECT_TRUE(f->Visible());
        f->Word_Search->SetText("sextav");
        clica(f->B_Localiza);
        depois = coluna(f->Query, "CODIGO");
        f->B_Cancela->Click();
    });
    f->Open();
    confereNul(mensagem);
    EXPECT_EQ(depois, (std::vector<std::string>{"1", "2"}));
    f->Free();
}

} // namespace
