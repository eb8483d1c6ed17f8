// Block K of the layouts of 2016 to 2020 (COD_VER 010 to 014): its flags, K220's sources and shape
// per year, and 2016's stock, own production and processing by a third party, in production months
// assessed and closed by the run.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/efd/support/LinhasBlocoK.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using efd010test::Leiaute;
using efd010test::leiautes;
using Textos = std::vector<std::string>;

} // namespace

namespace efd010test {
void PrintTo(const Leiaute& l, std::ostream* os) {
    *os << l.codVer;
}
} // namespace efd010test

namespace {

class BlocoK010Test : public efdtest::Mes316Test, public ::testing::WithParamInterface<Leiaute> {
protected:
    BlocoK010Test()
        : Mes316Test("efd010k_",
                     ", norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie,"
                     " norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                     " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_pcp.ficha_tecnica,"
                     " norda_fis.tabela_obrigacao_icms",
                     {}) {}

    const Leiaute& l() const { return GetParam(); }
    bool de2016() const { return std::string(l().codVer) == "010"; }
    // A day of the month as the file writes it: "07" gives 07032016.
    std::string data(const std::string& d) const { return d + "03" + std::string(l().mes).substr(0, 4); }

    // The production month of the plant and a company of another group with a warehouse of its own.
    efdtest::Producao mes(efdtest::MesDosBlocos& m) {
        usaLeiaute(l().leiaute(), std::string(l().mes) + "-01");
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        m.estoque();
        return m.producao();
    }

    // The month's assessment with block K asked for, assessed and closed by the run.
    int apurado() {
        const int id = insereApuracao(1);
        efd010test::ApuraEFecha(database, id, l().mes);
        return id;
    }


    // The lines of block K (or of one record), each as its fields joined by "|".
    static Textos bloco(const std::string& arquivo, const std::string& registro = "K") {
        Textos t;
        for (const auto& campos : efdtest::Linhas(arquivo)) {
            if (campos.empty() || campos[0].rfind(registro, 0) != 0) continue;
            std::string s;
            for (const auto& c : campos) s += c + "|";
            t.push_back(s);
        }
        return t;
    }
};

// gera_bloco_k off: K001 without movement and K990 alone. bloco_k_completo other than 0 (1 and 2):
// the stock alone under K100. 0: the production besides.
TEST_P(BlocoK010Test, TheBlocksFlags) {
    efdtest::MesDosBlocos m(database, fx, l().mes);
    mes(m);
    const int id = apurado();
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 0 WHERE id_apuracao_icms = " + std::to_string(id));
    EXPECT_EQ(bloco(geraVerificado(id)), (Textos{"K001|1|", "K990|2|"}));
    for (const char* completo : {"1", "2"}) {
        SCOPED_TRACE(completo);
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1, bloco_k_completo = " + std::string(completo) +
             " WHERE id_apuracao_icms = " + std::to_string(id));
        const Textos k = bloco(geraVerificado(id));
        ASSERT_EQ(k.size(), 7u);
        EXPECT_EQ(k.front(), "K001|0|");
        EXPECT_EQ(k[1], "K100|" + data("01") + "|" + data("31") + "|");
        for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(k[i].substr(0, 5), "K200|");
        EXPECT_EQ(k.back(), "K990|7|");
    }
    exec("UPDATE norda_fis.apuracao_icms SET bloco_k_completo = 0 WHERE id_apuracao_icms = " + std::to_string(id));
    const std::string a = geraVerificado(id);
    EXPECT_FALSE(bloco(a, "K220").empty());
    EXPECT_FALSE(bloco(a, "K230").empty());
}

// K220 of each year: 2016 the notes, the slaughter lots and the shipments; 2017 and 2018 the
// reclassification orders besides; 2019 and 2020 the product transformations too. 2016 and 2017 write
// five fields (QTD the origin's), 2018 on six. Two movements on one key are one line; another group's
// warehouse is not the file's.
TEST_P(BlocoK010Test, TheReclassificationsOfEachYear) {
    efdtest::MesDosBlocos m(database, fx, l().mes);
    const efdtest::Producao p = mes(m);
    m.reclassificacao(p);
    // The other group's shipment of striploin from chuck, the same day as the plant's (with its quarters).
    m.outroGrupo(p);
    const std::string a = geraVerificado(apurado());

    const std::string cod = l().codVer;
    const bool seis = cod >= std::string("012");
    auto linha = [&](const std::string& d, const std::string& ori, const std::string& dest, const std::string& qtd) {
        return "K220|" + data(d) + "|" + ori + "|" + dest + "|" + qtd + "|" + (seis ? qtd + "|" : "");
    };
    const std::string boi = "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + p.boi + "'");
    const std::string carcaca =
        "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + p.carcaca + "'");
    Textos esperado{linha("07", boi, carcaca, "2,000"), linha("08", p.boi, p.carcaca, "3,000")};
    if (cod != "010") esperado.push_back(linha("10", p.acem, p.contra, "7,500"));
    esperado.push_back(linha("15", p.acem, p.contra, "8,000"));
    if (cod >= std::string("013")) esperado.push_back(linha("25", p.maminha, p.picanha, "5,000"));
    EXPECT_EQ(bloco(a, "K220"), esperado);
}

// 2016's own stock, production and processing:
// - K200: an item not kept by weight is written by its count (the hides, 35 of 140 kg);
// - K230: a processor's line and a reclassification order are production as any other;
// - K250: what the processor returned on the orders closed in the month, per day and item; K255, under
//   each, the raw materials sent on that order by the month's remittances at the item's yield (50%),
//   the difference from the K250 quantity on the latest day's line of the greatest item.
// The later layouts: the stock by weight, the plant's own lines, the orders' items and their returns.
TEST_P(BlocoK010Test, TheStockProductionAndProcessingOf2016) {
    efdtest::MesDosBlocos m(database, fx, l().mes);
    const efdtest::Producao p = mes(m);
    m.reclassificacao(p);
    exec("UPDATE norda_mat.saldo_almoxarifado SET quantidade_unidades = 35 WHERE codigo_almoxarifado = 4");
    // The processor's order 105 made 80 kg of jerky in a lot of its own.
    exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
         " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade) VALUES"
         " (31, 105, 6, '" + p.charque + "', 1, 1, 'PRD', '" + m.dia("20 09:00") + "', 80, 1)");
    // The hind quarters' raw materials sent to the processor on order 105 on the 18th and the 19th.
    m.remessas(p);
    const std::string a = geraVerificado(apurado());

    // The hides, held by the tanner: the stock's last item.
    EXPECT_EQ(linhas(a, "K200").back().at(3), de2016() ? "35,000" : "140,000");
    // The documents of cost order 7 as "item|QTD_ENC", in the file's order.
    Textos k230;
    for (const auto& k : linhas(a, "K230"))
        if (k.at(3).rfind("7-", 0) == 0) k230.push_back(k.at(4) + "|" + k.at(5));
    const Textos k230De2016{p.contra + "|57,5", p.traseiro + "|200", p.charque + "|80", p.acem + "|28,5"};
    const Textos k230Depois{p.contra + "|50", p.traseiro + "|200", p.acem + "|28,5"};
    EXPECT_EQ(k230, de2016() ? k230De2016 : k230Depois);
    Textos k25;
    for (const auto& k : bloco(a, "K25")) k25.push_back(k);
    const Textos k25De2016{"K250|" + data("20") + "|" + p.traseiro + "|100,000|",
                               "K255|" + data("18") + "|" + p.boi + "|30,000||",
                               "K255|" + data("19") + "|" + p.carcaca + "|10,000||",
                               "K255|" + data("19") + "|" + p.boi + "|60,000||",
                               "K250|" + data("22") + "|" + p.dianteiro + "|60,000|"};
    const Textos k25Depois{"K250|" + data("20") + "|" + p.charque + "|80,000|",
                           "K255|" + data("20") + "|" + p.traseiro + "|100,000||"};
    EXPECT_EQ(k25, de2016() ? k25De2016 : k25Depois);
}

// What an order consumed: COD_INS_SUBST names the component of the produced item's sheet that the
// consumed item substitutes as 0210 names it, by its material in 2016 ("M" and the code) and by its
// product after. The chuck's order, still open at the month's end, left over more than it made: its
// K230 line has 0, not a negative quantity, and its consumption runs to the month's last day (the
// salt requisitioned on the 30th).
TEST_P(BlocoK010Test, TheSubstitutesAndAnOpenOrdersConsumption) {
    efdtest::MesDosBlocos m(database, fx, l().mes);
    const efdtest::Producao p = mes(m);
    // The vacuum pack registered as a substitute of the striploin sheet's hind quarter.
    exec("INSERT INTO norda_pcp.ficha_tecnica_item_sub (id_ficha_tecnica_item, codigo_material) VALUES (1, " +
         std::to_string(p.embalagem) + ")");
    // The chuck made by the striploin's sheet; 40 kg left over from 30 made.
    exec("UPDATE norda_ven.produto SET id_ficha_tecnica = 1 WHERE codigo_produto = '" + p.acem + "'");
    exec("UPDATE norda_pec.pesagem_desossa SET peso = 40 WHERE id_lote_entrada = 7");
    exec("UPDATE norda_pcp.lote_entrada SET peso = 40 WHERE id_lote_entrada = 7");
    const std::string a = geraVerificado(apurado());

    const auto k = efdtest::LinhasBlocoK(a);
    const std::string traseiro =
        de2016() ? "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + p.traseiro + "'")
                 : p.traseiro;
    const auto contra = efdtest::FilhosDe(k, "K230", p.contra, 4);
    ASSERT_FALSE(contra.empty());
    EXPECT_EQ(contra.back(),
              (std::vector<std::string>{"K235", data("06"), "M" + std::to_string(p.embalagem), "12,000", traseiro}));
    std::vector<std::string> acem;
    for (const auto& linha : efdtest::LinhasDe(k, "K230"))
        if (linha.at(4) == p.acem) acem = linha;
    ASSERT_FALSE(acem.empty());
    EXPECT_EQ(acem.at(2), "");
    EXPECT_EQ(acem.at(5), "0");
    const std::string sal = value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    EXPECT_EQ(efdtest::FilhosDe(k, "K230", p.acem, 4),
              (efdtest::LinhasK{{"K235", data("30"), "M" + sal, "5,000", ""}}));
}

// An order's consumption never names the item it made (the striploin weighed on its own deboning,
// being a raw material of its own group, is left out and the other shares stay), and the quarters
// another group hung from a carcass into a lot of the hind quarter are not the plant's: K235's
// carcass stays the 200 kg of the plant's lots.
TEST_P(BlocoK010Test, AnOrdersConsumptionLeavesOutItsOwnItemAndAnotherGroupsQuarters) {
    efdtest::MesDosBlocos m(database, fx, l().mes);
    const efdtest::Producao p = mes(m);
    exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (1, '" + p.contra + "')");
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (21, 101, NULL, '" + p.contra + "', 1, '" + m.dia("06 09:00") +
         "', 10, 1)");
    m.outroGrupo(p);
    const std::string a = geraVerificado(apurado());

    const auto k = efdtest::LinhasBlocoK(a);
    const auto contra = efdtest::FilhosDe(k, "K230", p.contra, 4);
    ASSERT_FALSE(contra.empty());
    for (const auto& linha : contra) EXPECT_NE(linha.at(2), p.contra);
    EXPECT_EQ(contra.at(0), (std::vector<std::string>{"K235", data("05"), p.traseiro, "30,000", ""}));
    EXPECT_EQ(contra.at(1), (std::vector<std::string>{"K235", data("06"), p.dianteiro, "20,000", ""}));
    EXPECT_EQ(efdtest::FilhosDe(k, "K230", p.traseiro, 4),
              (efdtest::LinhasK{{"K235", data("05"), p.carcaca, "200,000", ""}}));
}

INSTANTIATE_TEST_SUITE_P(Leiautes, BlocoK010Test, ::testing::ValuesIn(leiautes()),
                         [](const ::testing::TestParamInfo<Leiaute>& i) {
                             return std::string("COD_VER_") + i.param.codVer;
                         });

} // namespace
