// The filter dialog on the real server: each operator selects what it says, values travel bound so
// an injection attempt selects only its literal match, the texts of the selection lines, the
// messages of unusable criteria, the ordering and the parameters of the main query kept, and a
// picture of the dialog.
#include "frame/C_FiltroGlobal2.h"

#include "platform/text/Strings.h"
#include "platform/ui/Screenshot.h"
#include "tests/frame/ListaTesteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using listatest::quandoFiltro;
using listatest::SqlClientes;

namespace {

class FiltroGlobalTest : public listatest::ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        clientes = query(SqlClientes);
        clientes->Open();
    }
    void TearDown() override {
        clientes.reset();
        ListaTest::TearDown();
    }
    // Runs the dialog with these criteria on the clients' query; true when it was rewritten.
    bool filtra(std::vector<CriterioFiltro> linhas) {
        auto* d = ui::CreateForm<TF_FiltroGlobal2>(nullptr);
        struct Libera {
            TF_FiltroGlobal2* d;
            ~Libera() { d->Free(); }
        } libera{d};
        quandoFiltro(std::move(linhas));
        d->Filtro(*clientes);
        return d->OK;
    }
    std::vector<std::string> selecao() {
        std::vector<std::string> linhas;
        bool dentro = false;
        for (const auto& l : clientes->SQL.Lines()) {
            if (l.find("/* Clausula ORDER BY */") != std::string::npos) break;
            if (l.find("/* Clausula WHERE */") != std::string::npos) dentro = true;
            if (dentro) linhas.push_back(l);
        }
        return linhas;
    }
    std::unique_ptr<db::Query> clientes;
};

struct Caso {
    const char* nome;
    CriterioFiltro criterio;
    std::vector<int> codigos;
};

TEST_F(FiltroGlobalTest, EachOperatorSelectsWhatItSays) {
    const Caso casos[] = {
        {"texto igual", {"E", "NOME", "IGUAL", "Ana", ""}, {1}},
        {"texto com aspa", {"E", "NOME", "IGUAL", "D'Ávila", ""}, {3}},
        {"valor aparado", {"E", "NOME", "IGUAL", "  Ana  ", ""}, {1}},
        {"diferente", {"E", "CODIGO", "DIFERENTE", "1", ""}, {2, 3, 4, 5}},
        {"maior", {"E", "VALOR", "MAIOR", "100", ""}, {2, 4}},
        {"maior igual", {"E", "VALOR", "MAIOR IGUAL", "100", ""}, {1, 2, 4}},
        {"menor com vírgula", {"E", "VALOR", "MENOR", "80,5", ""}, {3, 5}},
        {"menor igual", {"E", "VALOR", "MENOR IGUAL", "80", ""}, {3, 5}},
        {"fração contra inteiro", {"E", "CODIGO", "MENOR", "2.5", ""}, {1, 2}},
        {"iniciado", {"E", "NOME", "INICIADO", "Jo", ""}, {2, 4}},
        {"finalizado", {"E", "NOME", "FINALIZADO", "na", ""}, {1, 4}},
        {"contendo", {"E", "NOME", "CONTENDO", "Ávi", ""}, {3}},
        {"entre números", {"E", "VALOR", "ENTRE", "80", "250.50"}, {1, 2, 3}},
        {"entre datas", {"E", "EMISSAO", "ENTRE", "01/02/2024", "29/02/2024"}, {2, 3}},
        {"data igual", {"E", "EMISSAO", "IGUAL", "01/03/2024", ""}, {4}},
        {"nulo ignora valores", {"E", "OBS", "NULO", "pago", "x"}, {2, 4}},
        {"dentro números", {"E", "CODIGO", "DENTRO", "1, 3,4", ""}, {1, 3, 4}},
        {"dentro textos", {"E", "NOME", "DENTRO", "'Ana', 'D''Ávila'", ""}, {1, 3}},
        {"dentro datas", {"E", "EMISSAO", "DENTRO", "'15/01/2024', '01/03/2024'", ""}, {1, 4}},
        // What would have rewritten the selection selects only its literal match.
        {"injeção em texto", {"E", "NOME", "IGUAL", "x' or 'a'='a", ""}, {5}},
        {"injeção em like", {"E", "NOME", "CONTENDO", "' or ''='", ""}, {}},
        {"conector da primeira ignorado", {"OU", "NOME", "IGUAL", "Ana", ""}, {1}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(filtra({c.criterio}));
        EXPECT_EQ(codigos(*clientes), c.codigos);
    }
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(FiltroGlobalTest, AnInjectionIntoANumberOrAListIsRefusedAndChangesNothing) {
    const CriterioFiltro casos[] = {
        {"E", "CODIGO", "IGUAL", "1 or 1=1", ""},
        {"E", "CODIGO", "DENTRO", "1) or (1=1", ""},
        {"E", "CODIGO", "DENTRO", "1, ", ""},
        {"E", "NOME", "DENTRO", "'Ana", ""},
        {"E", "NOME", "DENTRO", "'Ana') or ('a'='a'", ""},
        {"E", "VALOR", "ENTRE", "1", "2; DELETE FROM norda.teste_cliente"},
        {"E", "CODIGO\" = 1 OR \"1", "IGUAL", "1", ""},
        {"E", "CODIGO", "IGUAL; DROP", "1", ""},
    };
    ASSERT_TRUE(filtra({{"E", "NOME", "INICIADO", "Jo", ""}}));
    const std::vector<std::string> antes = clientes->SQL.Lines();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo + " " + c.operador + " " + c.valor1);
        dialogs.expectError("Erro no Critério de Seleção!");
        EXPECT_FALSE(filtra({c}));
        EXPECT_EQ(clientes->SQL.Lines(), antes);
        EXPECT_TRUE(clientes->Active());
        EXPECT_EQ(codigos(*clientes), (std::vector<int>{2, 4}));
    }
    EXPECT_EQ(value("SELECT count(*) FROM norda.teste_cliente"), "5");
}

TEST_F(FiltroGlobalTest, AnInvalidDateStopsWithTheDateMessage) {
    for (const CriterioFiltro& c : {CriterioFiltro{"E", "EMISSAO", "IGUAL", "31/02/2024", ""},
                                    CriterioFiltro{"E", "EMISSAO", "ENTRE", "01/02/2024", "amanhã"},
                                    CriterioFiltro{"E", "EMISSAO", "INICIADO", "01/02", ""}}) {
        SCOPED_TRACE(c.operador + " " + c.valor1 + " " + c.valor2);
        dialogs.expectError("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
        EXPECT_FALSE(filtra({c}));
        EXPECT_EQ(codigos(*clientes), (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

TEST_F(FiltroGlobalTest, TwoRowsGiveTheWhereLineAndOneLinePerRow) {
    ASSERT_TRUE(filtra({{"E", "NOME", "IGUAL", "Ana", ""}, {"OU", "OBS", "CONTENDO", "ag", ""}}));
    EXPECT_EQ(selecao(), (std::vector<std::string>{"/* Clausula WHERE */", "WHERE ", "  \"NOME\" = :FILTRO_1",
                                                   "OR  \"OBS\" LIKE :FILTRO_2 ESCAPE ''"}));
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{1}));
    ASSERT_TRUE(filtra({{"E", "OBS", "NULO", "", ""}, {"E", "VALOR", "ENTRE", "1", "300"}}));
    EXPECT_EQ(selecao(), (std::vector<std::string>{"/* Clausula WHERE */", "WHERE ", "  \"OBS\" IS NULL ",
                                                   "AND  \"VALOR\" BETWEEN CAST(:FILTRO_1 AS NUMERIC) AND "
                                                   "CAST(:FILTRO_2 AS NUMERIC)"}));
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{2}));
}

TEST_F(FiltroGlobalTest, NoRowsListEverythingInTheOrderingOfTheQuery) {
    clientes->SQL.Set(clientes->SQL.Count() - 1, "ORDER BY VALOR DESC");
    clientes->Open();
    ASSERT_TRUE(filtra({{"E", "VALOR", "MENOR", "200", ""}}));
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{1, 3, 5}));
    ASSERT_TRUE(filtra({}));
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{4, 2, 1, 3, 5}));
    EXPECT_EQ(clientes->SQL.IndexOf("/* Clausula WHERE */"), -1);
    EXPECT_EQ(clientes->SQL.Lines().back(), "ORDER BY VALOR DESC");
}

TEST_F(FiltroGlobalTest, TheMainQueryKeepsItsParameters) {
    clientes = query("SELECT CODIGO, NOME, VALOR FROM norda.teste_cliente a\n"
                     "WHERE a.valor >= :MINIMO\n"
                     "/* Clausula WHERE */\n"
                     "/* Clausula ORDER BY */\n"
                     "ORDER BY CODIGO");
    // The base query carries a WHERE of its own: the dialog's WHERE cannot follow it.
    clientes->ParamByName("MINIMO").AsInteger(90);
    clientes->Open();
    dialogs.expectError("Erro no Critério de Seleção!");
    EXPECT_FALSE(filtra({{"E", "NOME", "CONTENDO", "o", ""}}));

    clientes = query("SELECT * FROM (SELECT CODIGO, NOME, VALOR FROM norda.teste_cliente a\n"
                     "WHERE a.valor >= :MINIMO) x\n"
                     "/* Clausula WHERE */\n"
                     "/* Clausula ORDER BY */\n"
                     "ORDER BY CODIGO");
    clientes->ParamByName("MINIMO").AsInteger(90);
    clientes->Open();
    ASSERT_TRUE(filtra({{"E", "NOME", "CONTENDO", "o", ""}}));
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{2, 4}));
    EXPECT_EQ(clientes->ParamByName("MINIMO").AsInteger(), 90);
}

TEST_F(FiltroGlobalTest, TheValueBoxesFollowTheOperatorAndANewRowGetsItsDefaults) {
    auto* d = ui::CreateForm<TF_FiltroGlobal2>(nullptr);
    bool conferido = false;
    uitest::whenModal([&] {
        clica(d->DBNavigator1_Insere);
        auto& q = d->Q_Criterio;
        EXPECT_EQ(q.FieldByName("CONECTOR").AsString(), "E");
        EXPECT_EQ(q.FieldByName("OPERADOR").AsString(), "IGUAL");
        EXPECT_EQ(q.FieldByName("CAMPO").AsString(), "CODIGO");
        EXPECT_FALSE(d->DBEdit1()->ReadOnly());
        EXPECT_TRUE(d->DBEdit2()->ReadOnly());
        q.FieldByName("VALOR1").AsString("1");
        q.FieldByName("VALOR2").AsString("2");
        q.FieldByName("OPERADOR").AsString("ENTRE");
        d->DBComboBox2Change(d->DBComboBox2());
        EXPECT_FALSE(d->DBEdit2()->ReadOnly());
        EXPECT_EQ(q.FieldByName("VALOR2").AsString(), "2");
        q.FieldByName("OPERADOR").AsString("MAIOR");
        d->DBComboBox2Change(d->DBComboBox2());
        EXPECT_TRUE(q.FieldByName("VALOR2").IsNull());
        EXPECT_EQ(q.FieldByName("VALOR1").AsString(), "1");
        q.FieldByName("OPERADOR").AsString("NULO");
        d->DBComboBox2Change(d->DBComboBox2());
        EXPECT_TRUE(q.FieldByName("VALOR1").IsNull());
        EXPECT_TRUE(d->DBEdit1()->ReadOnly());
        EXPECT_EQ(d->DBComboBox2()->Items(), OperadoresFiltro());
        EXPECT_EQ(d->DBComboBox3()->Items(), (std::vector<std::string>{"E", "OU"}));
        conferido = true;
        clica(d->B_Cancela);
    });
    d->Filtro(*clientes);
    EXPECT_TRUE(conferido);
    EXPECT_FALSE(d->OK);
    d->Free();
}

// The rows are panels of five boxes each, eight in view; what the clerk types or chooses in a panel
// goes to that panel's row, and each panel locks its own value boxes by its own operator.
TEST_F(FiltroGlobalTest, EachCriteriaRowIsAPanelOfFiveBoxesEightInView) {
    auto* d = ui::CreateForm<TF_FiltroGlobal2>(nullptr);
    bool conferido = false;
    uitest::whenModal([&] {
        for (int i = 0; i < 9; ++i)
            clica(d->DBNavigator1_Insere);
        auto& q = d->Q_Criterio;
        ui::DBCtrlGrid& g = *d->DBCtrlGrid1;
        ASSERT_EQ(g.PanelCount(), 9);
        uitest::processEvents();
        EXPECT_GE(g.viewport()->height(), 8 * g.PanelHeight());
        EXPECT_LT(g.viewport()->height(), 9 * g.PanelHeight());
        auto caixa = [&](int linha, const char* nome) -> QWidget* {
            const std::string n = linha == 0 ? std::string(nome) : nome + ("_" + std::to_string(linha + 1));
            return g.Panels(linha)->findChild<QWidget*>(QString::fromStdString(n));
        };
        for (const char* nome : {"DBComboBox3", "DBComboBox1", "DBComboBox2", "DBEdit1", "DBEdit2"})
            EXPECT_NE(caixa(1, nome), nullptr) << nome;

        // The second row's operator chosen in its own panel: ENTRE opens its second value box.
        auto* operador = dynamic_cast<ui::ComboBox*>(caixa(1, "DBComboBox2"));
        const auto& ops = OperadoresFiltro();
        // As the clerk picks an item of the list.
        auto escolhe = [&](ui::ComboBox* c, const char* palavra) {
            const int i = static_cast<int>(std::find(ops.begin(), ops.end(), palavra) - ops.begin());
            c->setCurrentIndex(i);
            Q_EMIT c->activated(i);
        };
        escolhe(operador, "ENTRE");
        EXPECT_EQ(text::Trim(q.CellText(1, q.FieldByName("OPERADOR").Index())), "ENTRE");
        auto* valor2Linha2 = dynamic_cast<ui::Edit*>(caixa(1, "DBEdit2"));
        auto* valor2Linha1 = dynamic_cast<ui::Edit*>(caixa(0, "DBEdit2"));
        EXPECT_FALSE(valor2Linha2->ReadOnly());
        EXPECT_EQ(valor2Linha2->Cursor(), ui::Cursor::IBeam);
        EXPECT_TRUE(valor2Linha1->ReadOnly());
        EXPECT_EQ(valor2Linha1->Cursor(), ui::Cursor::No);
        EXPECT_EQ(valor2Linha1->cursor().shape(), Qt::ForbiddenCursor);

        // NULO in the first panel locks its first value box too.
        auto* operador1 = dynamic_cast<ui::ComboBox*>(caixa(0, "DBComboBox2"));
        escolhe(operador1, "NULO");
        EXPECT_EQ(dynamic_cast<ui::Edit*>(caixa(0, "DBEdit1"))->Cursor(), ui::Cursor::No);
        EXPECT_EQ(dynamic_cast<ui::Edit*>(caixa(1, "DBEdit1"))->Cursor(), ui::Cursor::IBeam);

        // Typed into the third panel and left: the third row holds it, the others not.
        auto* valor1Linha3 = dynamic_cast<ui::Edit*>(caixa(2, "DBEdit1"));
        valor1Linha3->SetFocus();
        uitest::type(valor1Linha3, "Jo");
        dynamic_cast<ui::Edit*>(caixa(3, "DBEdit1"))->SetFocus();
        const int v1 = q.FieldByName("VALOR1").Index();
        EXPECT_EQ(q.CellText(2, v1), "Jo");
        EXPECT_EQ(q.CellText(1, v1), "");
        conferido = true;
        clica(d->B_Cancela);
    });
    d->Filtro(*clientes);
    EXPECT_TRUE(conferido);
    d->Free();
}

TEST_F(FiltroGlobalTest, PictureOfTheFilterDialog) {
    auto* d = ui::CreateForm<TF_FiltroGlobal2>(nullptr);
    uitest::whenModal([&] {
        auto& q = d->Q_Criterio;
        const CriterioFiltro linhas[] = {{"E", "NOME", "CONTENDO", "Jo", ""},
                                         {"OU", "EMISSAO", "ENTRE", "01/02/2024", "29/02/2024"},
                                         {"E", "CODIGO", "DENTRO", "1, 2, 4", ""}};
        for (const auto& c : linhas) {
            q.Append();
            q.FieldByName("CONECTOR").AsString(c.conector);
            q.FieldByName("CAMPO").AsString(c.campo);
            q.FieldByName("OPERADOR").AsString(c.operador);
            q.FieldByName("VALOR1").AsString(c.valor1);
            q.FieldByName("VALOR2").AsString(c.valor2);
            q.Post();
        }
        q.First();
        q.Next();
        uitest::processEvents();
        const char* pasta = std::getenv("FISKEL_SCREENSHOT_DIR");
        const auto png = std::filesystem::path(pasta ? pasta : std::filesystem::temp_directory_path().string()) /
                         "filter-dialog.png";
        ui::SaveScreenshot(*d, png.string(), true);
        EXPECT_TRUE(std::filesystem::exists(png));
        clica(d->B_Cancela);
    });
    d->Filtro(*clientes);
    d->Free();
}

TEST(Filter5Test, OkAndCancelCloseWithTheirResult) {
    for (const bool ok : {true, false}) {
        auto* f = ui::CreateForm<TFilter5>(nullptr);
        EXPECT_EQ(f->Caption(), "Filter5");
        uitest::whenModal([&] { static_cast<QToolButton*>(ok ? f->SpeedButton2 : f->SpeedButton1)->click(); });
        EXPECT_EQ(f->ShowModal(), ok ? ui::mrOk : ui::mrCancel);
        f->Free();
    }
}

} // namespace

namespace {

// What a careless or hostile clerk types: a backslash is a character, "%" and "_" stay wildcards as
// on the host's database, a NUL is refused with the dialog's message, and every time the list stays
// open and the table unchanged.
TEST_F(FiltroGlobalTest, HostileValuesSelectWhatTheOperatorMeansOrAreRefused) {
    exec("INSERT INTO norda.teste_cliente (codigo, nome, obs) VALUES "
         "(6, 'Seis', E'C:\\\\dados'), (7, 'Sete', E'aspa \\\\'' aqui'), (8, 'Oito', E'fim\\\\'), "
         "(9, 'Nove', '100%'), (10, 'Dez', 'a_b'), (11, 'Onze', 'aXb')");
    const std::string nul("Ana\0 or 1=1", 11);
    struct Hostil {
        const char* nome;
        CriterioFiltro criterio;
        std::vector<int> codigos; // empty with refusal: the list keeps what it showed
        bool recusado = false;
    };
    const Hostil casos[] = {
        {"barra invertida", {"E", "OBS", "CONTENDO", "C:\\dados", ""}, {6}},
        {"barra e aspa", {"E", "OBS", "CONTENDO", "\\'", ""}, {7}},
        {"barra no fim", {"E", "OBS", "FINALIZADO", "\\", ""}, {8}},
        {"barra no início", {"E", "OBS", "INICIADO", "\\", ""}, {}},
        {"aspa", {"E", "OBS", "CONTENDO", "'", ""}, {7}},
        {"por cento é curinga", {"E", "OBS", "INICIADO", "p%o", ""}, {1}},
        {"sublinhado é curinga", {"E", "OBS", "CONTENDO", "a_b", ""}, {10, 11}},
        {"por cento sozinho", {"E", "OBS", "CONTENDO", "%", ""}, {1, 3, 5, 6, 7, 8, 9, 10, 11}},
        {"palavra de 100.000 letras", {"E", "NOME", "CONTENDO", std::string(100000, 'a'), ""}, {}},
        {"igual com barra", {"E", "OBS", "IGUAL", "fim\\", ""}, {8}},
        {"NUL no texto", {"E", "NOME", "IGUAL", nul, ""}, {}, true},
        {"NUL no like", {"E", "NOME", "CONTENDO", nul, ""}, {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(filtra({{"E", "CODIGO", "MAIOR", "0", ""}}));
        const auto antes = codigos(*clientes);
        if (c.recusado) dialogs.expectError("Erro no Critério de Seleção!");
        EXPECT_EQ(filtra({c.criterio}), !c.recusado);
        ASSERT_TRUE(clientes->Active());
        EXPECT_EQ(codigos(*clientes), c.recusado ? antes : c.codigos);
    }
    EXPECT_EQ(value("SELECT count(*) || ' ' || sum(codigo) FROM norda.teste_cliente"), "11 66");
    EXPECT_TRUE(erros.empty()) << erros.front();
}

// The check cannot see every failure of the new selection (here a time limit that only reading
// the rows reaches): the list goes back to what it showed and the error goes on.
TEST_F(FiltroGlobalTest, AMainQueryThatFailsAfterTheCheckLeavesThePreviousSelection) {
    clientes = query("SELECT CODIGO, NOME, pg_sleep(CASE WHEN CODIGO = 3 AND current_setting('statement_timeout') <> '0' THEN 3 ELSE 0 END)::text AS Q\n"
                     "FROM norda.teste_cliente\n"
                     "/* Clausula WHERE */\n"
                     "/* Clausula ORDER BY */\n"
                     "ORDER BY CODIGO");
    clientes->Open();
    ASSERT_TRUE(filtra({{"E", "CODIGO", "DIFERENTE", "3", ""}}));
    ASSERT_EQ(codigos(*clientes), (std::vector<int>{1, 2, 4, 5}));
    exec("SET statement_timeout = '1s'");
    EXPECT_THROW(filtra({{"E", "CODIGO", "IGUAL", "3", ""}}), db::Error);
    ASSERT_TRUE(clientes->Active());
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{1, 2, 4, 5}));
    ASSERT_TRUE(filtra({{"E", "CODIGO", "MENOR", "3", ""}}));
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{1, 2}));
    exec("SET statement_timeout = 0");
}

} // namespace
