// Blocks G, H and K of layout 3.1.2 (COD_VER 017), each case of a 2023 month written through both
// reads: where the 2023 file differs from 3.1.6 (the joint deboning of products with a technical
// sheet, the offal's day, the joint offal's manual entries) the same month through 3.1.6 shows the
// other line; everywhere else both layouts write the same. And the 3.1.2 window's inventory panel.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/EditorInventario.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD312.h"
#include "efd/engine/Execucao.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/LinhasBlocoK.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Linhas = efdtest::LinhasK;

class BlocosGHK312Test : public efdtest::Mes316Test {
protected:
    BlocosGHK312Test()
        : Mes316Test("efd312_ghk_", ", norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote,"
                                    " norda_pec.especie, norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp,"
                                    " norda_pcp.linha_producao, norda_pcp.grupo_produto, norda_ven.item_pedido,"
                                    " norda_fis.inventario_efd, norda_mat.familia") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd312::Leiaute312(), "2023-03-01");
    }

    // The plant, its deboning branch and a company of another group; block K asked for.
    int apuracaoDoGrupo() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        return insereApuracao(1);
    }
    std::function<void(const std::string&)> executa() {
        return [this](const std::string& sql) { exec(sql); };
    }

    // The month through layout 3.1.6, read for the month as the exporter does.
    std::string gera316(const efd::ParametrosExecucao& p) {
        efd::Execucao(efd316::Leiaute316(), database, p).Executa();
        return testsupport::readFile(p.caminho);
    }
    // Both layouts' files of the month, the 3.1.2 one written both ways and checked.
    std::pair<std::string, std::string> arquivos(const efd::ParametrosExecucao& p) {
        const std::string a312 = efdtest::GeraNasDuasLeituras(leiaute(), database, p);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a312));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a312));
        return {a312, gera316(p)};
    }
};

// One case of a month: what it adds to the fixture and takes back after (statements separated by
// ";"), the lines it looks at, and what 3.1.2 writes there; 3.1.6 writes the same unless the case
// says otherwise.
struct Caso {
    const char* nome;
    std::string prepara;
    std::string desfaz;
    std::function<Linhas(const std::string&)> linhas;
    Linhas em312;
    std::optional<Linhas> em316{};
};

TEST_F(BlocosGHK312Test, BlockKCases) {
    const int id = apuracaoDoGrupo();
    efdtest::MesDosBlocos marco(database, fx, "2023-03");
    marco.estoque();
    const efdtest::Producao p = marco.producao();
    // The reprocessing order 108 also weighs on its deboning 2 kg of the striploin it reprocesses, and
    // the joint deboning of the 12th 3 kg of the rump cap it makes.
    marco.consumoDaPropriaProducao(p);
    auto q = [](const std::string& s) { return "'" + s + "'"; };
    auto material = [&](const std::string& produto) {
        return value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = " + q(produto));
    };
    const std::string emb = "M" + std::to_string(p.embalagem);
    const std::string sal = "M" + value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    // The striploin's deboning of 6 March weighs 10 kg of the live cattle too, whose offal the heads
    // of the 5th give: in 3.1.2 the offal is dated on the group's production of the 6th, one line.
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (6, 101, NULL, " + q(p.boi) + ", 1, '2023-03-06 10:00', 10, 1)");
    // Another group's slaughter hangs hind quarters from the plant's carcass, and books a purchase of
    // cattle as carcasses: neither is this file's.
    exec("INSERT INTO norda_pcp.linha_producao (id_linha_producao, descricao, dias_producao, tipo_processo, codigo_empresa)"
         " VALUES (9, 'ABATE CURTUME', 1, 'A', 3)");
    exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
         " data_encerramento, operacao, origem, producao_conjunta, codigo_familia)"
         " VALUES (302, 3, 9, '2023-03-05 06:00', '2023-03-05 20:00', 'P', 'M', 0, 1)");
    exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (20, 302, " + q(p.traseiro) + ", 50)");
    exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
         " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade)"
         " VALUES (40, 302, 20, " + q(p.traseiro) + ", 5, NULL, 'PRD', '2023-03-05 16:00', 50, 1)");
    exec("INSERT INTO norda_pcp.quarteio VALUES (2, 1, 40)");
    const long compraOutra =
        fx.notaEntrada({.empresa = 3, .emissao = "2023-03-09"}).item({.produto = p.boi, .quantidade = "4"}).id();
    exec("INSERT INTO norda_mat.conta_corrente_estoque VALUES (4, " + material(p.carcaca) +
         ", 5, 'E', '2023-03-09', 4, NULL, NULL)");
    exec("INSERT INTO norda_mat.item_entrada_composto SELECT 2, id_item_nota, " + q(p.carcaca) +
         ", 4 FROM norda_mat.item_entrada WHERE id_nota_fiscal = " + std::to_string(compraOutra));
    // A rib weighed on the joint deboning of the 12th, a raw material of the chuck's group only.
    const std::string costela = fx.produto({.descricao = "COSTELA BOVINA", .tipoItem = 3});
    exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (1, " + q(costela) + ")");
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (19, 104, NULL, " + q(costela) + ", 1, '2023-03-12 11:00', 7, 1)");

    // A flank of the striploin's group, made by an order that started in February.
    const std::string fraldinha = fx.produto({.descricao = "FRALDINHA"});
    exec("UPDATE norda_ven.produto SET codigo_grupo = 1 WHERE codigo_produto = " + q(fraldinha));
    const std::string ordemDeFevereiro =
        "INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
        " data_encerramento, operacao, origem, producao_conjunta, codigo_familia)"
        " VALUES (112, 1, 1, '2023-02-27 07:00', '2023-03-02 17:00', 'P', 'M', 0, 1);"
        "INSERT INTO norda_pcp.item_tabela_pcp VALUES (22, 112, " + q(fraldinha) + ", 20);"
        "INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
        " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade)"
        " VALUES (42, 112, 22, " + q(fraldinha) + ", 1, 1, 'PRD', '2023-03-02 10:00', 20, 1);"
        "INSERT INTO norda_pec.pesagem_desossa VALUES (20, 112, NULL, " + q(p.dianteiro) +
        ", 1, '2023-02-28 09:00', 15, 1), (21, 112, NULL, " + q(p.traseiro) + ", 1, '2023-03-02 08:00', 25, 1)";
    const std::string semOrdemDeFevereiro =
        "DELETE FROM norda_pec.pesagem_desossa WHERE id_pesagem_desossa IN (20, 21);"
        "DELETE FROM norda_pcp.lote_entrada WHERE id_lote_entrada = 42;"
        "DELETE FROM norda_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 22;"
        "DELETE FROM norda_pcp.tabela_pcp WHERE id_tabela_pcp = 112";

    auto bloco = [](const char* registro, const std::string& coluna, std::size_t campo) {
        return [=](const std::string& a) { return efdtest::FilhosDe(efdtest::LinhasBlocoK(a), registro, coluna, campo); };
    };
    auto de = [](const char* registro) {
        return [=](const std::string& a) { return efdtest::LinhasDe(efdtest::LinhasBlocoK(a), registro); };
    };
    auto k230 = [](const std::string& item) {
        return [=](const std::string& a) {
            Linhas r;
            for (const auto& l : efdtest::LinhasDe(efdtest::LinhasBlocoK(a), "K230"))
                if (l[4] == item) r.push_back(l);
            return r;
        };
    };
    // A joint chuck order of the 20th with a technical sheet, each order its own document: the
    // rib of the 12th is consumed under order 104's document because the chuck is a joint product of
    // the month, and block 0 declares it, as every joint product is listed before any joint
    // consumption is read.
    const std::string chuckConjunto =
        "INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
        " data_encerramento, operacao, origem, producao_conjunta, codigo_familia)"
        " VALUES (111, 1, 1, '2023-03-20 07:00', '2023-03-21 16:00', 'P', 'M', 1, 1);"
        "INSERT INTO norda_pcp.item_tabela_pcp VALUES (21, 111, " + q(p.acem) + ", 9);"
        "INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
        " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade)"
        " VALUES (41, 111, 21, " + q(p.acem) + ", 1, 1, 'PRD', '2023-03-20 15:00', 9, 1);"
        "INSERT INTO norda_pcp.ficha_tecnica_item VALUES (9, " + q(p.acem) + ", " + q(p.dianteiro) + ");"
        "UPDATE norda_fis.apuracao_icms SET tipo_doc_bloco_k = 2";
    const std::string semChuckConjunto =
        "UPDATE norda_fis.apuracao_icms SET tipo_doc_bloco_k = 0;"
        "DELETE FROM norda_pcp.ficha_tecnica_item WHERE id_ficha_tecnica_item = 9;"
        "DELETE FROM norda_pcp.lote_entrada WHERE id_lote_entrada = 41;"
        "DELETE FROM norda_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 21;"
        "DELETE FROM norda_pcp.tabela_pcp WHERE id_tabela_pcp = 111";
    auto doc104 = [&](const std::string& a) {
        Linhas r = efdtest::FilhosDe(efdtest::LinhasBlocoK(a), "K290", "7-104", 3);
        r.push_back({"0200 " + costela, efdtest::TemLinha(a, "0200", costela) ? "declared" : "missing"});
        return r;
    };

    const std::vector<Caso> casos = {
        {"the joint deboning of products without a technical sheet consumes nothing",
         "",
         "",
         bloco("K290", "7-202303", 3),
         {{"K291", p.picanha, "20"}, {"K291", p.maminha, "15"}, {"K292", emb, "4,000"}},
         Linhas{{"K291", p.picanha, "20"}, {"K291", p.maminha, "15"}, {"K292", p.traseiro, "40,000"}, {"K292", emb, "4,000"}}},
        {"the joint deboning of a product with a technical sheet",
         "INSERT INTO norda_pcp.ficha_tecnica_item VALUES (8, " + q(p.picanha) + ", " + q(p.traseiro) + ")",
         "DELETE FROM norda_pcp.ficha_tecnica_item WHERE id_ficha_tecnica_item = 8",
         bloco("K290", "7-202303", 3),
         {{"K291", p.picanha, "20"}, {"K291", p.maminha, "15"}, {"K292", p.traseiro, "40,000"}, {"K292", emb, "4,000"}}},
        {"every joint product is listed before any joint consumption is read",
         chuckConjunto,
         semChuckConjunto,
         doc104,
         {{"K291", p.picanha, "20"},
          {"K291", p.maminha, "15"},
          {"K292", p.traseiro, "40,000"},
          {"K292", costela, "7,000"},
          {"K292", emb, "4,000"},
          {"0200 " + costela, "declared"}}},
        {"the offal is dated on the group's production: one line per day and item",
         "",
         "",
         bloco("K230", p.contra, 4),
         {{"K235", "05032023", p.traseiro, "27,272", ""},
          {"K235", "06032023", p.dianteiro, "18,181", ""},
          {"K235", "06032023", p.boi, "6,545", ""},
          {"K235", "06032023", emb, "12,000", ""}},
         Linhas{{"K235", "05032023", p.traseiro, "27,272", ""},
                {"K235", "06032023", p.dianteiro, "18,181", ""},
                {"K235", "06032023", p.boi, "4,545", ""},
                {"K235", "05032023", p.boi, "2,000", ""},
                {"K235", "06032023", emb, "12,000", ""}}},
        {"the reprocessing does not consume the item it reprocesses",
         "",
         "",
         bloco("K260", "108", 1),
         {{"K265", p.traseiro, "10,000", "0"}, {"K265", emb, "2,000", "0"}}},
        {"the substituted input of a processor's consumption stays empty",
         "",
         "",
         de("K255"),
         {{"K255", "20032023", p.traseiro, "100,000", ""}}},
        {"two joint products of a processor closed on one day: one K300",
         "",
         "",
         [&](const std::string& a) {
             Linhas r = efdtest::LinhasDe(efdtest::LinhasBlocoK(a), "K300");
             for (const auto& l : efdtest::FilhosDe(efdtest::LinhasBlocoK(a), "K300", "22032023", 1)) r.push_back(l);
             return r;
         },
         {{"K300", "22032023"},
          {"K301", p.charque, "50,000"},
          {"K301", p.carneSol, "30,000"},
          {"K302", "M" + material(p.dianteiro), "60,000"}}},
        {"an open order consumes up to the period's end",
         "",
         "",
         [&](const std::string& a) {
             Linhas r = k230(p.acem)(a);
             for (const auto& l : bloco("K230", p.acem, 4)(a)) r.push_back(l);
             return r;
         },
         {{"K230", "28032023", "", "7-202303", p.acem, "28,500"}, {"K235", "30032023", sal, "5,000", ""}}},
        {"an order started before the period consumes from the period's first day",
         ordemDeFevereiro,
         semOrdemDeFevereiro,
         [&](const std::string& a) {
             Linhas r = k230(fraldinha)(a);
             for (const auto& l : bloco("K230", fraldinha, 4)(a)) r.push_back(l);
             return r;
         },
         {{"K230", "01032023", "02032023", "7-202303", fraldinha, "20,000"},
          {"K235", "02032023", p.traseiro, "20,000", ""}}},
        {"the carcass quarters and the reclassifications are the company group's",
         "",
         "",
         [&](const std::string& a) {
             Linhas r = bloco("K230", p.traseiro, 4)(a);
             for (const auto& l : de("K220")(a)) r.push_back(l);
             return r;
         },
         {{"K235", "05032023", p.carcaca, "200,000", ""},
          {"K220", "07032023", "M" + material(p.boi), "M" + material(p.carcaca), "2,000", "2,000"},
          {"K220", "08032023", p.boi, p.carcaca, "3,000", "3,000"},
          {"K220", "15032023", p.acem, p.contra, "8,000", "8,000"},
          {"K220", "25032023", p.maminha, p.picanha, "5,000", "5,000"}}},
        // A head slaughtered on the joint document's first day, its offal shared by the rump cap and the
        // flank steak (both with a technical sheet, 20 and 15 kg), and 15 kg of rump cap entered by
        // hand on the joint order: 3.1.6 counts that entry in the group's production, 3.1.2 only
        // those of non-joint orders.
        {"the joint offal's production counts the manual entries of non-joint orders",
         "INSERT INTO norda_pcp.grupo_materia_prima VALUES (3, " + q(p.boi) + ");"
         "INSERT INTO norda_pcp.ficha_tecnica_item VALUES (3, " + q(p.picanha) + ", " + q(p.traseiro) + "), (4, " +
             q(p.maminha) + ", " + q(p.traseiro) + ");"
             "INSERT INTO norda_pec.lote_abate VALUES (2, 50, '2023-03-12', '2023-03-12 18:00', 'MARTA');"
             "INSERT INTO norda_pec.carcaca_pesagem VALUES (3, 2, 3, 110, 112);"
             "INSERT INTO norda_ven.conta_corrente_produto (sequencial_conta_corrente, codigo_produto,"
             " codigo_almoxarifado, id_item_tabela_pcp, operacao, data_saldo, quantidade, quantidade2)"
             " VALUES (2, " + q(p.picanha) + ", 1, 4, 'E', '2023-03-12 15:00', 15, 1)",
         "DELETE FROM norda_ven.conta_corrente_produto WHERE sequencial_conta_corrente = 2;"
         "DELETE FROM norda_pec.carcaca_pesagem WHERE id_carcaca_pesagem = 3;"
         "DELETE FROM norda_pec.lote_abate WHERE id_lote_abate = 2;"
         "DELETE FROM norda_pcp.ficha_tecnica_item WHERE id_ficha_tecnica_item IN (3, 4);"
         "DELETE FROM norda_pcp.grupo_materia_prima WHERE codigo_grupo = 3 AND codigo_produto = " + q(p.boi),
         bloco("K290", "7-202303", 3),
         {{"K291", p.picanha, "20"},
          {"K291", p.maminha, "15"},
          {"K292", p.traseiro, "40,000"},
          {"K292", emb, "4,000"},
          {"K292", p.boi, "1,000"}},
         Linhas{{"K291", p.picanha, "20"},
                {"K291", p.maminha, "15"},
                {"K292", p.traseiro, "40,000"},
                {"K292", emb, "4,000"},
                {"K292", p.boi, "0,700"}}},
        {"an empty block-K kind is the complete block",
         "UPDATE norda_fis.apuracao_icms SET bloco_k_completo = NULL",
         "",
         de("K010"),
         {{"K010", "1"}}},
    };
    // The statements of a case, one at a time.
    auto executaTodos = [&](const std::string& sqls) {
        std::size_t de = 0;
        while (de < sqls.size()) {
            const std::size_t ate = std::min(sqls.find(';', de), sqls.size());
            if (ate > de) exec(sqls.substr(de, ate - de));
            de = ate + 1;
        }
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executaTodos(c.prepara);
        const auto [a312, a316] = arquivos(parametros(id));
        EXPECT_EQ(c.linhas(a312), c.em312);
        EXPECT_EQ(c.linhas(a316), c.em316.value_or(c.em312)) << "3.1.6";
        executaTodos(c.desfaz);
    }
}

TEST_F(BlocosGHK312Test, BlockHCases) {
    empresaPrincipal();
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
    const efdtest::Inventario inv = efdtest::MontaInventario(fx, executa(), "2023");
    const int id = insereApuracao();

    auto de = [](const char* registro) {
        return [=](const std::string& a) { return efdtest::LinhasDe(efdtest::Linhas(a), registro); };
    };
    struct CasoGH {
        const char* nome;
        std::string conta; // the ledger account chosen on the window; empty: none
        std::function<Linhas(const std::string&)> linhas;
        Linhas esperado;
    };
    const std::string sal = "M" + std::to_string(inv.sal);
    const std::vector<CasoGH> casos = {
        {"the inventory's exact sum with a comma", "1.1.04.001", de("H005"), {{"H005", "31032023", "65145,59", "01"}}},
        {"the ledger account as the chart writes it", "1.1.04.001", de("H010"),
         {{"H010", sal, "KG", "340,000", "1,850000", "629,00", "0", "", "", "1.1.04.001", "629,00"},
          {"H010", inv.carne, "KG", "2050,750", "31,460000", "64516,59", "0", "", "", "1.1.04.001", "64516,59"}}},
        {"without a ledger account", "", de("H010"),
         {{"H010", sal, "KG", "340,000", "1,850000", "629,00", "0", "", "", "246", "629,00"},
          {"H010", inv.carne, "KG", "2050,750", "31,460000", "64516,59", "0", "", "", "246", "64516,59"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto p = parametros(id);
        efd316::IncluiOpcoesInventario(
            p, {.geraBlocoH = true, .dataBase = *text::strToDateTime("2023-03-31"), .conta = c.conta});
        const auto [a312, a316] = arquivos(p);
        EXPECT_EQ(c.linhas(a312), c.esperado);
        EXPECT_EQ(c.linhas(a316), c.esperado) << "3.1.6";
    }
}

// The 3.1.2 window holds the 3.1.6 window's inventory editor: the block-K lock on its start date.
TEST_F(BlocosGHK312Test, TheWindowHoldsTheSharedInventoryEditor) {
    ui::ScriptedDialogs dialogs;
    dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    exec("SELECT set_config('norda.usuario', 'CLARA', false)");
    exec("DELETE FROM norda.usuario_permissao");
    exec("INSERT INTO norda.usuario_permissao VALUES ('CLARA', 0, 0, 0)");
    empresaPrincipal();
    const int id = insereApuracao();
    auto dia = [](const char* d) { return *text::strToDateTime(d); };
    struct CasoJanela {
        const char* nome;
        std::optional<text::DateTime> vigencia;
        bool travado;
    };
    const CasoJanela casos[] = {
        {"block K starts on the base date", dia("2023-03-31"), true},
        {"block K starts after it", dia("2023-04-01"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* f = ui::CreateForm<TF_ExportacaoEFD312>(nullptr, 1, id, 0, dia("2023-03-01"), dia("2023-03-31"),
                                                      (pasta / "EFD-312.txt").string(), db::Variant());
        ASSERT_NE(f->Inventario, nullptr);
        EXPECT_EQ(typeid(*f->Inventario), typeid(efd316::EditorInventario));
        f->Inventario->VigenciaBlocoK = [v = c.vigencia] { return v; };
        f->Show();
        f->CheckBox2->SetChecked(true);
        efdtest::VerificaTravaBlocoK(*f, c.travado);
        f->Free();
    }
    exec("DELETE FROM norda.usuario_permissao");
}

} // namespace
