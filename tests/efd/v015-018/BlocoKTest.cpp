// Block K of the 3.1.6 file: the switches of the assessment and the stock at the period's end.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/LinhasBlocoK.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Linhas = std::vector<std::vector<std::string>>;

class BlocoKTest : public efdtest::Mes316Test {
protected:
    BlocoKTest()
        : Mes316Test("efd316_blocok_", ", norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote,"
                                       " norda_pec.especie, norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp,"
                                       " norda_pcp.linha_producao, norda_pcp.grupo_produto, norda_ven.item_pedido") {}

    // The plant, its deboning branch and a company of another group.
    int apuracao() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        return insereApuracao(1);
    }

    static Linhas blocoK(const std::string& arquivo) { return efdtest::LinhasBlocoK(arquivo); }
    static bool temLinha(const std::string& arquivo, const std::string& registro, const std::string& valor) {
        return efdtest::TemLinha(arquivo, registro, valor);
    }

    // The stock on 31 March and the production month of the plant (tests/efd/support/MesDosBlocos.h).
    using Producao = efdtest::Producao;
    efdtest::MesDosBlocos marco() { return efdtest::MesDosBlocos(database, fx, "2024-03"); }
    long estoque() { return marco().estoque(); }
    Producao producao() { return marco().producao(); }
    static Linhas filhos(const Linhas& k, const std::string& registro, const std::string& coluna, std::size_t campo) {
        return efdtest::FilhosDe(k, registro, coluna, campo);
    }
    static Linhas de(const Linhas& k, const std::string& registro) { return efdtest::LinhasDe(k, registro); }

};

TEST_F(BlocoKTest, TheStockAtThePeriodsEndPerItemHolderAndParticipant) {
    const int id = apuracao();
    const long armazem = estoque();
    const std::string arquivo = gera(id);
    const Linhas k = blocoK(arquivo);
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[0], (std::vector<std::string>{"K001", "0"}));
    EXPECT_EQ(k[1], (std::vector<std::string>{"K010", "1"}));
    EXPECT_EQ(k[2], (std::vector<std::string>{"K100", "01032024", "31032024"}));
    Linhas k200(k.begin() + 3, k.end() - 1);
    const std::string sal = value("SELECT 'M' || codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    EXPECT_EQ(k200, (Linhas{{"K200", "31032024", sal, "35,000", "0", ""},
                            {"K200", "31032024", "P00001", "1500,750", "0", ""},
                            {"K200", "31032024", "P00002", "18000,000", "1", std::to_string(armazem)},
                            {"K200", "31032024", "P00003", "140,000", "2", value("SELECT codigo_entidade FROM"
                                                                               " norda_ven.entidade WHERE nome ="
                                                                               " 'CURTUME PANTANEIRO LTDA'")}}));
    EXPECT_EQ(k.back(), (std::vector<std::string>{"K990", std::to_string(k.size())}));
    // Block 0 declares what the stock names.
    for (const auto& l : k200) {
        EXPECT_TRUE(temLinha(arquivo, "0200", l[2])) << l[2];
        if (!l[5].empty()) {
            EXPECT_TRUE(temLinha(arquivo, "0150", l[5])) << l[5];
        }
    }
    for (const char* unidade : {"KG", "UN", "CX"})
        EXPECT_TRUE(temLinha(arquivo, "0190", unidade)) << unidade;
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

TEST_F(BlocoKTest, TheAssessmentsSwitchesDecideWhatTheBlockCarries) {
    struct Caso {
        const char* nome;
        const char* geraBlocoK;
        const char* completo;
        bool comEstoque;
        Linhas inicio; // the block's first lines
        std::size_t linhas;
    };
    // The last case empties the stock.
    const std::vector<Caso> casos = {
        {"not asked for", "0", "0", true, {{"K001", "1"}, {"K990", "2"}}, 2},
        {"asked for, empty", "NULL", "0", true, {{"K001", "1"}, {"K990", "2"}}, 2},
        {"complete", "1", "0", true, {{"K001", "0"}, {"K010", "1"}}, 8},
        {"complete by default", "1", "NULL", true, {{"K001", "0"}, {"K010", "1"}}, 8},
        {"stock only", "1", "1", true, {{"K001", "0"}, {"K010", "2"}}, 8},
        {"simplified", "1", "2", true, {{"K001", "0"}, {"K010", "0"}}, 8},
        {"no stock", "1", "0", false, {{"K001", "1"}, {"K990", "2"}}, 2},
    };
    const int id = apuracao();
    estoque();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.comEstoque) exec("UPDATE norda_mat.saldo_almoxarifado SET quantidade = 0");
        exec(std::string("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = ") + c.geraBlocoK +
             ", bloco_k_completo = " + c.completo);
        const std::string arquivo = gera(id);
        const Linhas k = blocoK(arquivo);
        ASSERT_EQ(k.size(), c.linhas);
        EXPECT_EQ(Linhas(k.begin(), k.begin() + 2), c.inicio);
        EXPECT_EQ(k.back(), (std::vector<std::string>{"K990", std::to_string(c.linhas)}));
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}


TEST_F(BlocoKTest, AProductionMonthMatchesItsGoldenFile) {
    const int id = apuracao();
    estoque();
    producao();
    apuraEFecha(id);
    const std::string arquivo = gera(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-blocoK.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    // The published layout's field count of every record of the block.
    const std::map<std::string, std::size_t> campos = {
        {"K001", 2}, {"K010", 2}, {"K100", 3}, {"K200", 6}, {"K220", 6}, {"K230", 6}, {"K235", 5},
        {"K250", 4}, {"K255", 5}, {"K260", 7}, {"K265", 4}, {"K290", 4}, {"K291", 3}, {"K292", 3},
        {"K300", 2}, {"K301", 3}, {"K302", 3}, {"K990", 2}};
    for (const auto& l : blocoK(arquivo)) {
        ASSERT_TRUE(campos.count(l[0])) << l[0];
        EXPECT_EQ(l.size(), campos.at(l[0])) << l[0];
    }
}

TEST_F(BlocoKTest, ConsumptionIsWrittenUnderItsProductionInSourceOrder) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    const std::string arquivo = gera(id);
    const Linhas k = blocoK(arquivo);
    auto sob = [&](const std::string& registro, const std::string& coluna, std::size_t campo) {
        return filhos(k, registro, coluna, campo);
    };
    const std::string emb = "M" + std::to_string(p.embalagem);
    const std::string sal = "M" + value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    // Deboning of 60 and 40 kg for 50 kg produced shares the 50 kg; then the offal of two heads for all of
    // the group's production, then the inputs.
    EXPECT_EQ(sob("K230", p.contra, 4), (Linhas{{"K235", "05032024", p.traseiro, "30,000", ""},
                                                {"K235", "06032024", p.dianteiro, "20,000", ""},
                                                {"K235", "05032024", p.boi, "2,000", ""},
                                                {"K235", "06032024", emb, "12,000", ""}}));
    // The quarters hung from the carcasses.
    EXPECT_EQ(sob("K230", p.traseiro, 4), (Linhas{{"K235", "05032024", p.carcaca, "200,000", ""}}));
    // An order still open: no end written, its consumption up to the period's end, the leftover taken off.
    const auto acem = std::find_if(k.begin(), k.end(), [&](const auto& l) { return l[0] == "K230" && l[4] == p.acem; });
    ASSERT_NE(acem, k.end());
    EXPECT_EQ(*acem, (std::vector<std::string>{"K230", "28032024", "", "7-202403", p.acem, "28,500"}));
    EXPECT_EQ(sob("K230", p.acem, 4), (Linhas{{"K235", "30032024", sal, "5,000", ""}}));
    // Reprocessing: deboning of the order, then its inputs.
    EXPECT_EQ(sob("K260", "108", 1), (Linhas{{"K265", p.traseiro, "10,000", "0"}, {"K265", emb, "2,000", "0"}}));
    // A joint document: its items, then the deboning and the inputs of the joint products.
    EXPECT_EQ(sob("K290", "7-202403", 3), (Linhas{{"K291", p.picanha, "20"},
                                                  {"K291", p.maminha, "15"},
                                                  {"K292", p.traseiro, "40,000"},
                                                  {"K292", emb, "4,000"}}));
    // Two joint products of a processor closed on one day: one K300, two K301.
    EXPECT_EQ(de(k, "K300"), (Linhas{{"K300", "22032024"}}));
    EXPECT_EQ(de(k, "K301"), (Linhas{{"K301", p.charque, "50,000"}, {"K301", p.carneSol, "30,000"}}));
    EXPECT_EQ(de(k, "K302"), (Linhas{{"K302", "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE"
                                                          " codigo_produto = '" + p.dianteiro + "'"), "60,000"}}));
    // The substituted input stays empty: it names a record 0210 the layout no longer has.
    EXPECT_EQ(de(k, "K255"), (Linhas{{"K255", "20032024", p.traseiro, "100,000", ""}}));
    auto m = [&](const std::string& produto) {
        return "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
    };
    EXPECT_EQ(de(k, "K220"), (Linhas{{"K220", "07032024", m(p.boi), m(p.carcaca), "2,000", "2,000"},
                                     {"K220", "08032024", p.boi, p.carcaca, "3,000", "3,000"},
                                     {"K220", "15032024", p.acem, p.contra, "8,000", "8,000"},
                                     {"K220", "25032024", p.maminha, p.picanha, "5,000", "5,000"}}));
    // Block 0 declares every item and unit block K names.
    for (const auto& l : k)
        for (std::size_t c : {std::size_t(2), std::size_t(3), std::size_t(4)})
            if (c < l.size() && (l[c].rfind("P0", 0) == 0 || (l[c].size() > 1 && l[c][0] == 'M' && std::isdigit(l[c][1])))) {
                EXPECT_TRUE(temLinha(arquivo, "0200", l[c])) << l[0] << " " << l[c];
            }
    EXPECT_TRUE(temLinha(arquivo, "0190", "PC"));
}

TEST_F(BlocoKTest, TheGroupingDecidesTheProductionDocuments) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    // A second order of striploin in the month.
    exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
         " data_encerramento, operacao, origem, producao_conjunta, codigo_familia)"
         " VALUES (109, 1, 1, '2024-03-19 07:00', '2024-03-20 12:00', 'P', 'M', 0, 1)");
    exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (10, 109, '" + p.contra + "', 10)");
    exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
         " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade)"
         " VALUES (9, 109, 10, '" + p.contra + "', 1, 1, 'PRD', '2024-03-19 15:00', 10, 1)");
    struct Caso {
        int tipo;
        Linhas contra;
    };
    const std::vector<Caso> casos = {
        {0, {{"K230", "05032024", "20032024", "7-202403", p.contra, "60,000"}}},
        {1, {{"K230", "05032024", "06032024", "7-20240305", p.contra, "50,000"},
             {"K230", "19032024", "20032024", "7-20240319", p.contra, "10,000"}}},
        {2, {{"K230", "05032024", "06032024", "7-101", p.contra, "50,000"},
             {"K230", "19032024", "20032024", "7-109", p.contra, "10,000"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        exec("UPDATE norda_fis.apuracao_icms SET tipo_doc_bloco_k = " + std::to_string(c.tipo));
        const std::string arquivo = gera(id);
        Linhas contra;
        for (const auto& l : de(blocoK(arquivo), "K230"))
            if (l[4] == p.contra) contra.push_back(l);
        EXPECT_EQ(contra, c.contra);
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}

// The layout keys K235 by day and item, K292 by item: an item two sources consume is one line, in
// its first source's place. Here the live cattle the heads were received as is also weighed on the
// striploin's deboning of the day the heads were slaughtered; and the rump cap and flank steak, made
// jointly and both of head received alive, share the offal of the head slaughtered on their day.
TEST_F(BlocoKTest, AnItemIsConsumedOnOneLine) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (6, 101, NULL, '" + p.boi + "', 1, '2024-03-05 10:00', 10, 1)");
    exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (3, '" + p.boi + "')");
    exec("INSERT INTO norda_pcp.ficha_tecnica_item VALUES (3, '" + p.picanha + "', '" + p.traseiro + "'), (4, '" +
         p.maminha + "', '" + p.traseiro + "')");
    exec("INSERT INTO norda_pec.lote_abate VALUES (2, 50, '2024-03-12', '2024-03-12 18:00', 'MARTA')");
    exec("INSERT INTO norda_pec.carcaca_pesagem VALUES (3, 2, 3, 110, 112)");
    const std::string arquivo = gera(id);
    const Linhas k = blocoK(arquivo);
    const std::string emb = "M" + std::to_string(p.embalagem);
    // 50 kg shared by 60, 40 and 10 kg deboned; the two heads' offal (2,000) added to the cattle's share.
    EXPECT_EQ(filhos(k, "K230", p.contra, 4), (Linhas{{"K235", "05032024", p.traseiro, "27,272", ""},
                                                     {"K235", "06032024", p.dianteiro, "18,181", ""},
                                                     {"K235", "05032024", p.boi, "6,545", ""},
                                                     {"K235", "06032024", emb, "12,000", ""}}));
    // One head for 20 and 15 kg of the group's 35: 0,571 and 0,429 of it, one line.
    EXPECT_EQ(filhos(k, "K290", "7-202403", 3), (Linhas{{"K291", p.picanha, "20"},
                                                       {"K291", p.maminha, "15"},
                                                       {"K292", p.traseiro, "40,000"},
                                                       {"K292", emb, "4,000"},
                                                       {"K292", p.boi, "1,000"}}));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// A document is one line (K230 per document and item, K290 per document): with the grouping by day,
// two orders that start on one day and end on different days are one document from that day to the
// later end, as the month is with grouping 0; by order they stay two.
TEST_F(BlocoKTest, OrdersOfOneDayAreOneDocument) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
         " data_encerramento, operacao, origem, producao_conjunta, codigo_familia) VALUES"
         " (110, 1, 1, '2024-03-05 09:00', '2024-03-07 12:00', 'P', 'M', 0, 1),"
         " (111, 1, 1, '2024-03-12 08:00', '2024-03-14 10:00', 'P', 'M', 1, 1)");
    exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (11, 110, '" + p.contra + "', 10), (12, 111, '" + p.picanha +
         "', 5)");
    exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
         " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade) VALUES"
         " (10, 110, 11, '" + p.contra + "', 1, 1, 'PRD', '2024-03-06 12:00', 10, 1),"
         " (11, 111, 12, '" + p.picanha + "', 1, 1, 'PRD', '2024-03-13 12:00', 5, 1)");
    struct Caso {
        int tipo;
        Linhas contra;  // the striploin's K230 lines
        Linhas conjunta; // K290 and K291
    };
    const std::vector<Caso> casos = {
        {0,
         {{"K230", "05032024", "07032024", "7-202403", p.contra, "60,000"}},
         {{"K290", "12032024", "14032024", "7-202403"}, {"K291", p.picanha, "25"}, {"K291", p.maminha, "15"}}},
        {1,
         {{"K230", "05032024", "07032024", "7-20240305", p.contra, "60,000"}},
         {{"K290", "12032024", "14032024", "7-20240312"}, {"K291", p.picanha, "25"}, {"K291", p.maminha, "15"}}},
        {2,
         {{"K230", "05032024", "06032024", "7-101", p.contra, "50,000"},
          {"K230", "05032024", "07032024", "7-110", p.contra, "10,000"}},
         {{"K290", "12032024", "13032024", "7-104"},
          {"K291", p.picanha, "20"},
          {"K291", p.maminha, "15"},
          {"K290", "12032024", "14032024", "7-111"},
          {"K291", p.picanha, "5"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        exec("UPDATE norda_fis.apuracao_icms SET tipo_doc_bloco_k = " + std::to_string(c.tipo));
        const std::string arquivo = gera(id);
        Linhas contra, conjunta;
        for (const auto& l : blocoK(arquivo)) {
            if (l[0] == "K230" && l[4] == p.contra) contra.push_back(l);
            if (l[0] == "K290" || l[0] == "K291") conjunta.push_back(l);
        }
        EXPECT_EQ(contra, c.contra);
        EXPECT_EQ(conjunta, c.conjunta);
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}

// The layout has no negative quantity: a leftover larger than what the order produced leaves nothing
// produced. The open chuck order is written with 0 and its salt, as the layout takes the consumption
// of an order still open without production; once closed, nothing produced is no line. The
// reprocessed striploin returns nothing.
TEST_F(BlocoKTest, ALeftoverLargerThanItsProductionLeavesNothingProduced) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    const std::string sal = "M" + value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    exec("UPDATE norda_pec.pesagem_desossa SET peso = 45 WHERE id_tabela_pcp = 103");
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (7, 108, 7, '" + p.contra + "', 1, '2024-03-27 10:00', 15, 1)");
    struct Caso {
        const char* nome;
        const char* encerramento;
        Linhas acem; // the chuck's K230 with its K235
    };
    const std::vector<Caso> casos = {
        {"open", "NULL", {{"K230", "28032024", "", "7-202403", p.acem, "0,000"}, {"K235", "30032024", sal, "5,000", ""}}},
        {"closed", "'2024-03-30 12:00'", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(std::string("UPDATE norda_pcp.tabela_pcp SET data_encerramento = ") + c.encerramento +
             " WHERE id_tabela_pcp = 103");
        const std::string arquivo = gera(id);
        const Linhas k = blocoK(arquivo);
        Linhas acem;
        for (auto it = k.begin(); it != k.end(); ++it)
            if ((*it)[0] == "K230" && (*it)[4] == p.acem) {
                acem.push_back(*it);
                for (const auto& f : filhos(k, "K230", p.acem, 4)) acem.push_back(f);
            }
        EXPECT_EQ(acem, c.acem);
        EXPECT_EQ(de(k, "K260"), (Linhas{{"K260", "108", p.contra, "26032024", "15,000", "27032024", "0,000"}}));
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}

// The layout admits no item consumed by what it produces: the reprocessed striploin weighed on its own
// order's deboning is not consumed there (the hind quarters take the whole 10 kg), nor is the rump cap
// weighed on the joint deboning of the rump cap and the flank steak.
TEST_F(BlocoKTest, NoItemIsConsumedByItsOwnProduction) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    marco().consumoDaPropriaProducao(p);
    const Linhas k = blocoK(gera(id));
    const std::string emb = "M" + std::to_string(p.embalagem);
    EXPECT_EQ(filhos(k, "K260", "108", 1), (Linhas{{"K265", p.traseiro, "10,000", "0"}, {"K265", emb, "2,000", "0"}}));
    EXPECT_EQ(filhos(k, "K290", "7-202403", 3), (Linhas{{"K291", p.picanha, "20"},
                                                       {"K291", p.maminha, "15"},
                                                       {"K292", p.traseiro, "40,000"},
                                                       {"K292", emb, "4,000"}}));
}

TEST_F(BlocoKTest, WithoutStockTheProductionItemsAreStillDeclared) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    exec("UPDATE norda_mat.saldo_almoxarifado SET quantidade = 0");
    const std::string arquivo = gera(id);
    EXPECT_EQ(blocoK(arquivo), (Linhas{{"K001", "1"}, {"K990", "2"}}));
    for (const auto& item : {p.contra, p.picanha, p.carcaca, p.boi})
        EXPECT_TRUE(temLinha(arquivo, "0200", item)) << item;
    EXPECT_TRUE(temLinha(arquivo, "0190", "PC"));
}

// Another company's joint production reads only its own joint products, whatever ran before it.
TEST_F(BlocoKTest, TheJointConsumptionOfARunIsThatOfTheRunAlone) {
    const int id = apuracao();
    estoque();
    const Producao p = producao();
    exec("INSERT INTO norda_mat.almoxarifado VALUES (6, 'CAMARA CURTUME', 3, 0, NULL)");
    exec("INSERT INTO norda_pcp.linha_producao (id_linha_producao, descricao, dias_producao, tipo_processo,"
         " codigo_empresa) VALUES (9, 'DESOSSA CURTUME', 1, 'D', 3)");
    exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
         " data_encerramento, operacao, origem, producao_conjunta, codigo_familia)"
         " VALUES (301, 3, 9, '2024-03-12 07:00', '2024-03-13 16:00', 'P', 'M', 1, 1)");
    exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (31, 301, '" + p.acem + "', 8)");
    exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
         " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade)"
         " VALUES (31, 301, 31, '" + p.acem + "', 6, 1, 'PRD', '2024-03-12 15:00', 8, 1)");
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (31, 301, NULL, '" + p.dianteiro +
         "', 6, '2024-03-12 09:00', 9, 1)");
    exec("INSERT INTO norda_mat.saldo_almoxarifado VALUES (6, (SELECT codigo_material FROM norda_ven.produto"
         " WHERE codigo_produto = '" + p.acem + "'), '2024-03-01', 3)");
    exec("INSERT INTO norda_mat.estoque SELECT 6, codigo_material FROM norda_ven.produto WHERE codigo_produto = '" +
         p.acem + "'");
    const int outra = std::stoi(value(
        "INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes,"
        " atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio, valor_saida,"
        " valor_entrada, estorno_debito, estorno_credito, deducao, saldo_credor_periodo_anterior, saldo_devedor,"
        " imposto_recolher, saldo_credor_transportar, gera_bloco_k) SELECT nextval('norda_fis.sq_apuracao_icms'), 3,"
        " tipo, data_inicial, data_final, ano, mes, atividade_preponderante, nome_contador, cpf_contador, crc_contador,"
        " id_entidade_escritorio, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
        std::to_string(id) + " RETURNING id_apuracao_icms"));
    exec("UPDATE norda_fis.empresa SET cep = (SELECT cep FROM norda_fis.empresa WHERE codigo_empresa = 1)"
         " WHERE codigo_empresa = 3 AND cep IS NULL");
    auto k292 = [&](int empresa, int apuracao) {
        efd::ParametrosExecucao pe;
        pe.codigoEmpresa = empresa;
        pe.idApuracao = apuracao;
        pe.dataInicial = *text::strToDateTime("2024-03-01");
        pe.dataFinal = *text::strToDateTime("2024-03-31");
        pe.caminho = (pasta / ("EFD-" + std::to_string(empresa) + ".txt")).string();
        pe.opcoes[efd316::kCodigoFinalidade] = 0;
        pe.opcoes[efd316::kEnviarInventario] = std::string("N");
        efd::Execucao e(efd316::Leiaute316(), database, pe);
        e.Executa();
        return de(blocoK(testsupport::readFile(pe.caminho)), "K292");
    };
    const Linhas sozinha = k292(3, outra);
    EXPECT_EQ(sozinha, (Linhas{{"K292", p.dianteiro, "9,000"}}));
    // The plant's joint products (rump cap, flank steak) would make the tannery's run read the plant's hind quarters.
    EXPECT_FALSE(k292(1, id).empty());
    EXPECT_EQ(k292(3, outra), sozinha);
}
} // namespace
