// entrak's filter dialog on the real server: the SQL it hands back, the values bound in place of
// the memo's literals, the texts its buttons write into the memo, and what it refuses.
#include "categories/C_FiltroGlobal.h"

#include "tests/frame/ListaTesteSupport.h"

#include "platform/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

#include <string>
#include <vector>

using listatest::SqlClientes;

namespace {

class FiltroGlobalTest : public listatest::ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        clientes = query(SqlClientes);
        clientes->Open();
        f = ui::CreateForm<TF_FiltroGlobal>(nullptr);
        f->SQL_MAINTABLE = SqlClientes;
    }
    void TearDown() override {
        f->Free();
        clientes.reset();
        ListaTest::TearDown();
    }
    // The dialog applied unseen, as the list's AplicaFiltro does.
    std::string aplica(const std::string& memo, const std::vector<std::string>& ordem = {}) {
        f->MemoWhere->SetText(memo);
        f->ListFieldOrderSelect->SetItems(ordem);
        return f->Filtro(*clientes, true);
    }
    // The codes the returned SQL selects with the dialog's values.
    std::vector<int> seleciona(const std::string& sql) {
        auto q = query(sql);
        for (const auto& p : f->ParametersValues)
            q->ParamByName(p.Name()) = p;
        q->Open();
        return codigos(*q);
    }
    // Selects the column in the criteria tab's list.
    void campo(const std::string& nome) {
        const auto itens = f->ListFieldWhere->Items();
        for (size_t i = 0; i < itens.size(); ++i)
            if (itens[i] == nome) f->ListFieldWhere->SetItemIndex(static_cast<int>(i));
    }

    std::unique_ptr<db::Query> clientes;
    TF_FiltroGlobal* f = nullptr;
};

const std::string Base = std::string("SELECT * FROM ( ") + SqlClientes + ") X";

TEST_F(FiltroGlobalTest, TheSqlItHandsBack) {
    struct Caso {
        std::string memo;
        std::vector<std::string> ordem;
        std::string extra;
        std::string sql;
        std::vector<int> codigos;
    };
    const Caso casos[] = {
        {"", {}, "", Base, {1, 2, 3, 4, 5}},
        {"",
         {"VALOR", "NOME desc"},
         "",
         Base + "/* Clausula ORDER BY */ order by VALOR,\"NOME\" desc",
         {5, 3, 1, 2, 4}},
        {" \"NOME\" like '%an%'", {}, "", Base + " where (\"NOME\" like :FILTRO_1 ESCAPE '')", {4}},
        {" \"VALOR\" >= 100 AND \"VALOR\" < 1000",
         {},
         "",
         Base + " where (\"VALOR\" >= CAST(:FILTRO_1 AS NUMERIC) AND \"VALOR\" < CAST(:FILTRO_2 AS NUMERIC))",
         {1, 2}},
        {" \"EMISSAO\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND TO_DATE('29/02/2024', 'DD-MM-YYYY')",
         {},
         "",
         Base + " where (\"EMISSAO\" BETWEEN :FILTRO_1 AND :FILTRO_2)",
         {2, 3}},
        {" ( \"CODIGO\" = 1 OR \"CODIGO\" = 4 ) ",
         {},
         "codigo > 1",
         Base + " where (( \"CODIGO\" = CAST(:FILTRO_1 AS NUMERIC) OR \"CODIGO\" = CAST(:FILTRO_2 AS NUMERIC) )) AND "
                "(codigo > 1)",
         {4}},
        {"", {}, "codigo < 3", Base + " where (codigo < 3)", {1, 2}},
        // A number column under like is read as its text.
        {" \"VALOR\" like '%.5%'", {}, "", Base + " where (CAST(\"VALOR\" AS TEXT) like :FILTRO_1 ESCAPE '')", {2}},
    };
    for (const Caso& c : casos) {
        f->CONDICAO_EXTRA = c.extra;
        const std::string sql = aplica(c.memo, c.ordem);
        EXPECT_EQ(sql, c.sql) << c.memo;
        EXPECT_EQ(seleciona(sql), c.codigos) << c.memo;
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(FiltroGlobalTest, QuotedTextsMatchLiterally) {
    struct Caso {
        std::string digitado;
        std::string memo;
        std::vector<int> codigos;
    };
    const Caso casos[] = {
        {"x' or 'a'='a", " \"NOME\" = 'x'' or ''a''=''a'", {5}},
        {"D'Ávila", " \"NOME\" = 'D''Ávila'", {3}},
        {"O'Brien", " \"NOME\" = 'O''Brien'", {}},
    };
    for (const Caso& c : casos) {
        f->MemoWhere->Clear();
        f->Filtro(*clientes, true);
        campo("NOME");
        dialogs.expectInput(c.digitado);
        static_cast<QToolButton*>(f->B_Igual)->click();
        EXPECT_EQ(f->MemoWhere->Text(), c.memo);
        const std::string sql = f->Filtro(*clientes, true);
        ASSERT_EQ(f->ParametersValues.size(), 1u);
        EXPECT_EQ(f->ParametersValues[0].AsString(), c.digitado);
        EXPECT_EQ(seleciona(sql), c.codigos) << c.digitado;
    }
}

TEST_F(FiltroGlobalTest, TheButtonsWriteTheCriterionTexts) {
    f->Filtro(*clientes, true);
    // "Contendo" abc on NOME.
    campo("NOME");
    dialogs.expectInput("abc");
    static_cast<QToolButton*>(f->B_Contendo)->click();
    EXPECT_EQ(f->MemoWhere->Text(), " \"NOME\" like '%abc%'");
    static_cast<QToolButton*>(f->B_E)->click();
    campo("EMISSAO");
    dialogs.expectInput("01/02/2024");
    static_cast<QToolButton*>(f->B_Maior)->click();
    EXPECT_EQ(f->MemoWhere->Text(), " \"NOME\" like '%abc%' AND  \"EMISSAO\" > TO_DATE('01/02/2024', 'DD-MM-YYYY')");
    f->Filtro(*clientes, true);
    ASSERT_EQ(f->ParametersValues.size(), 2u);
    EXPECT_EQ(f->ParametersValues[0].AsString(), "%abc%");
    campo("EMISSAO");

    // 31/02/2024 on a date column: the date message, nothing written.
    f->MemoWhere->Clear();
    dialogs.expectInput("31/02/2024");
    dialogs.expectError("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
    static_cast<QToolButton*>(f->B_Igual)->click();
    EXPECT_EQ(f->MemoWhere->Text(), "");
    // No column chosen.
    f->ListFieldWhere->SetItemIndex(-1);
    dialogs.expectInput("1");
    dialogs.expectError("Selecione um campo disponível!");
    static_cast<QToolButton*>(f->B_Igual)->click();
    EXPECT_THROW(f->ExpressaoLike(2), std::runtime_error);
    // "Período" on a number column: the values as typed.
    campo("VALOR");
    dialogs.expectInput("10");
    dialogs.expectInput("20,5");
    static_cast<QToolButton*>(f->B_Periodo)->click();
    EXPECT_EQ(f->MemoWhere->Text(), " \"VALOR\" BETWEEN 10 AND 20,5");
    EXPECT_EQ(seleciona(f->Filtro(*clientes, true)), (std::vector<int>{}));
    EXPECT_TRUE(dialogs.satisfied());
}

TEST_F(FiltroGlobalTest, AnythingButTheListsFieldsOperatorsAndLiteralsIsRefused) {
    const std::string recusados[] = {
        " \"CODIGO\" = 1=1) union select usename, null, null, null, null from pg_user --",
        " \"CODIGO\" = 1; drop table norda.teste_cliente",
        " \"NOME\" = upper('ana')",
        " \"NOME\" = (select nome from norda.teste_cliente limit 1)",
        " \"SENHA\" = 'x'",
        " pg_sleep(1) = 1",
        " \"NOME\" = 'a' /* comentário */",
        " \"NOME\" = 'sem fim",
        " \"CODIGO\" = 1 OR",
        " \"NOME\" || 'x' = 'ax'",
        " \"CODIGO\" = 1e5",
    };
    for (const std::string& memo : recusados) {
        f->MemoWhere->SetText(memo);
        dialogs.expect(ui::MsgDlgType::Error).answer(ui::mrOk);
        EXPECT_THROW(f->Filtro(*clientes, true), ui::SilentAbort) << memo;
        ASSERT_FALSE(dialogs.shown().empty());
        const std::string& texto = dialogs.shown().back().message.text;
        EXPECT_TRUE(texto.starts_with(MsgFiltroErro)) << texto;
    }
    EXPECT_EQ(value("SELECT count(*) FROM norda.teste_cliente"), "5");
    // The refusal names what it refused.
    f->MemoWhere->SetText(" \"NOME\" = upper('ana')");
    dialogs.expect(ui::MsgDlgType::Error).answer(ui::mrOk);
    EXPECT_THROW(f->Filtro(*clientes, true), ui::SilentAbort);
    EXPECT_NE(dialogs.shown().back().message.text.find("upper"), std::string::npos)
        << dialogs.shown().back().message.text;
    // A sort entry must be a field.
    f->MemoWhere->Clear();
    f->ListFieldOrderSelect->SetItems({"1; drop table x"});
    dialogs.expect(ui::MsgDlgType::Error).answer(ui::mrOk);
    EXPECT_THROW(f->Filtro(*clientes, true), ui::SilentAbort);
}

TEST_F(FiltroGlobalTest, ABadExtraConditionAbortsSilentlyWhenHidden) {
    f->CONDICAO_EXTRA = "coluna_que_nao_existe = 1";
    dialogs.expect(ui::MsgDlgType::Error).answer(ui::mrOk);
    EXPECT_THROW(aplica(""), ui::SilentAbort);
    EXPECT_NE(dialogs.shown().back().message.text.find("coluna_que_nao_existe"), std::string::npos);
}

TEST_F(FiltroGlobalTest, TheSortTabMovesColumnsBothWays) {
    f->ListFieldOrderSelect->SetItems({"NOME desc"});
    f->Filtro(*clientes, true);
    EXPECT_EQ(f->ListFieldOrder->Items(), (std::vector<std::string>{"CODIGO", "EMISSAO", "VALOR", "OBS"}));
    f->ListFieldOrder->SetItemIndex(2);
    f->ckDesc->SetChecked(true);
    static_cast<QToolButton*>(f->B_adiciona)->click();
    EXPECT_EQ(f->ListFieldOrderSelect->Items(), (std::vector<std::string>{"NOME desc", "VALOR desc"}));
    EXPECT_EQ(f->TextoOrdenacao(), "\"NOME\" desc,\"VALOR\" desc");
    f->ListFieldOrderSelect->SetItemIndex(0);
    static_cast<QToolButton*>(f->B_Remove)->click();
    EXPECT_EQ(f->ListFieldOrder->Items(), (std::vector<std::string>{"CODIGO", "EMISSAO", "OBS", "NOME"}));
    // Nothing selected: nothing moves.
    f->ListFieldOrder->SetItemIndex(-1);
    static_cast<QToolButton*>(f->B_adiciona)->click();
    EXPECT_EQ(f->ListFieldOrderSelect->Count(), 1);

    // The dialog's two tabs as the clerk sees them (scripts/demo keeps the pictures).
    if (const char* pasta = std::getenv("ENTRAK_SHOTS")) {
        QDir().mkpath(pasta);
        f->MemoWhere->SetText(" \"NOME\" like '%an%' AND  \"VALOR\" >= 100");
        campo("NOME");
        f->Show();
        f->PageControl1->SetActivePage(f->TabSheet1);
        uitest::processEvents();
        ui::SaveScreenshot(*f, std::string(pasta) + "/filtro-criterio.png", true);
        f->PageControl1->SetActivePage(f->TabSheet2);
        uitest::processEvents();
        ui::SaveScreenshot(*f, std::string(pasta) + "/filtro-classificacao.png", true);
        f->Hide();
    }
}

TEST_F(FiltroGlobalTest, TheInitialSqlsParametersTravelButNotThePreviousFilters) {
    const std::string inicial = "SELECT CODIGO, NOME FROM norda.teste_cliente WHERE valor > :MINIMO";
    // The list as an earlier filter left it: its own parameter beside the initial one.
    auto q = query("SELECT * FROM ( " + inicial + ") X where (\"NOME\" like :FILTRO_1)");
    q->ParamByName("MINIMO").AsInteger(90);
    q->ParamByName("FILTRO_1").AsString("%a%");
    q->Open();
    f->SQL_MAINTABLE = inicial;
    f->MemoWhere->SetText(" \"NOME\" like 'J%'");
    const std::string sql = f->Filtro(*q, true);
    ASSERT_EQ(f->ParametersCount, 2);
    EXPECT_EQ(f->ParametersValues[0].Name(), "MINIMO");
    EXPECT_EQ(f->ParametersValues[1].Name(), "FILTRO_1");
    EXPECT_EQ(f->ParametersValues[1].AsString(), "J%");
    EXPECT_EQ(seleciona(sql), (std::vector<int>{2, 4}));
}

} // namespace
