// Layout 3.0.6's technical sheets: record 0210 under a produced item and the pass that declares its
// components in 0190 and 0200; block K's substitutes of a sheet's component (COD_INS_SUBST of K235
// and K255) and the consumption that needs a sheet. Each case against layout 3.0.8, which has no 0210.
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute308.h"
#include "tests/efd/support/FichaTecnica.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class FichaTecnica306Test : public efdtest::Mes316Test {
protected:
    FichaTecnica306Test()
        : Mes316Test("efd306ficha_",
                     std::string(efdtest::kTabelasDaFicha) +
                         ", norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie,"
                         " norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                         " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_mat.familia") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
    }

    std::string arquivo(int id, const efd::Layout& l = efd306::Leiaute306()) {
        usaLeiaute(l, "2021-12-01");
        const std::string a = gera(id);
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        return a;
    }

    // The 0210 lines written right under the item's 0200 line.
    static Linhas componentes(const std::string& arquivo, const std::string& item) {
        Linhas out;
        bool sob = false;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty()) continue;
            if (l[0] == "0200") sob = l[1] == item;
            else if (sob && l[0] == "0210") out.push_back(l);
            else if (l[0] != "0205" && l[0] != "0220") sob = false;
        }
        return out;
    }
    static std::vector<std::string> campo(const std::string& arquivo, const std::string& registro, std::size_t i) {
        std::vector<std::string> out;
        for (const auto& l : linhas(arquivo, registro)) out.push_back(l.size() > i ? l[i] : "(none)");
        return out;
    }
    static bool tem(const std::vector<std::string>& v, const std::string& x) {
        return std::find(v.begin(), v.end(), x) != v.end();
    }
};

// One 0210 line per component code, under the produced item, with its quantity per unit of the
// item; each code declared in 0200 and each unit in 0190.
TEST_F(FichaTecnica306Test, TheComponentsOfTheSheetAndTheirPass) {
    empresaPrincipal();
    const int id = insereApuracao(1);
    const efdtest::FichaTecnica f =
        efdtest::FichaDoCharque(fx, [&](const std::string& sql) { exec(sql); }, "2021-12");
    const std::string sal = "M" + std::to_string(f.sal), caixa = "M" + std::to_string(f.caixa);
    const std::string a = arquivo(id);
    // The trimmings once, by their lowest principal product; the salt without product by its
    // material, with the packing sheet's salt; the box per kg of the 20 kg item; no water.
    Linhas esperadas{{"0210", "10010", "1,200000", "0,0000"},
                     {"0210", caixa, "0,050000", "0,0000"},
                     {"0210", sal, "0,060000", "0,0000"}};
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(componentes(a, f.charque), esperadas);
    const auto itens = campo(a, "0200", 1);
    for (const std::string& c : {std::string("10010"), caixa, sal}) EXPECT_TRUE(tem(itens, c)) << c;
    for (const std::string& c : {std::string("10020"), std::string("00001"), "M" + std::to_string(f.materialCarne),
                                 "M" + std::to_string(f.agua)})
        EXPECT_FALSE(tem(itens, c)) << c;
    EXPECT_TRUE(tem(campo(a, "0190", 1), "CX"));
    EXPECT_EQ(linhas(a, "0210").size(), 3u);

    // 016 has no 0210 and no pass: the components are not items of its file.
    const std::string b = arquivo(id, efd308::Leiaute308());
    EXPECT_TRUE(linhas(b, "0210").empty());
    for (const std::string& c : {std::string("10010"), caixa, sal}) EXPECT_FALSE(tem(campo(b, "0200", 1), c)) << c;
    EXPECT_FALSE(tem(campo(b, "0190", 1), "CX"));
}

// A component that is itself produced, with a sheet of its own (the seasoning mixed in the plant),
// is declared with its 0210 lines, and what they name is declared too: the pass walks the items
// again while it brings in a produced one.
TEST_F(FichaTecnica306Test, AComponentWithASheetOfItsOwn) {
    empresaPrincipal();
    const int id = insereApuracao(1);
    const efdtest::FichaTecnica f =
        efdtest::FichaDoCharque(fx, [&](const std::string& sql) { exec(sql); }, "2021-12");
    const std::string tempero = fx.produto({.descricao = "TEMPERO PARA CHARQUE", .tipoItem = 3});
    const long pimenta = fx.material({.descricao = "PIMENTA DO REINO", .ncm = "09041100", .tipoItem = 1});
    exec("UPDATE norda_mat.material SET tipo_material = 'M' WHERE codigo_material = " + std::to_string(pimenta));
    exec("INSERT INTO norda_pcp.ficha_tecnica VALUES (3, 'TEMPERO PARA CHARQUE')");
    exec("UPDATE norda_ven.produto SET id_ficha_tecnica = 3 WHERE codigo_produto = '" + tempero + "'");
    exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, codigo_material,"
         " quantidade, unidade_medida, tipo) VALUES"
         " (105, 1, (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + tempero +
         "'), 0.004, 'KG', 'I'), (301, 3, " + std::to_string(pimenta) + ", 0.25, 'KG', 'I')");
    const std::string a = arquivo(id);
    const std::string daPimenta = "M" + std::to_string(pimenta);
    EXPECT_TRUE(tem(campo(a, "0200", 1), tempero));
    EXPECT_EQ(componentes(a, tempero), (Linhas{{"0210", daPimenta, "0,250000", "0,0000"}}));
    EXPECT_TRUE(tem(campo(a, "0200", 1), daPimenta));
    bool temTempero = false;
    for (const auto& l : componentes(a, f.charque)) temTempero = temTempero || l[1] == tempero;
    EXPECT_TRUE(temTempero);
}

// The sheet counts only for a produced item (types 03 and 04) of a month with block K asked for in
// its complete form: otherwise no 0210 and no component in 0200.
TEST_F(FichaTecnica306Test, WhenTheSheetIsWritten) {
    empresaPrincipal();
    const int id = insereApuracao(1);
    const efdtest::FichaTecnica f =
        efdtest::FichaDoCharque(fx, [&](const std::string& sql) { exec(sql); }, "2021-12");
    const std::string caixa = "M" + std::to_string(f.caixa);
    const std::string apuracao = " WHERE id_apuracao_icms = " + std::to_string(id);
    const std::string material = "UPDATE norda_mat.material SET id_tipo_item_efd = ";
    const std::string doCharque =
        " WHERE codigo_material = (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + f.charque +
        "')";
    struct Caso {
        const char* nome;
        std::string muda, volta;
        std::size_t linhas0210;
    };
    const std::vector<Caso> casos = {
        {"a finished product, complete block K", "SELECT 1", "SELECT 1", 3},
        {"a product in process", material + "3" + doCharque, material + "4" + doCharque, 3},
        {"block K not asked for", "UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 0" + apuracao,
         "UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1" + apuracao, 0},
        {"block K of the stock only", "UPDATE norda_fis.apuracao_icms SET bloco_k_completo = 1" + apuracao,
         "UPDATE norda_fis.apuracao_icms SET bloco_k_completo = 0" + apuracao, 0},
        {"an item for resale", material + "0" + doCharque, material + "4" + doCharque, 0},
        {"a by-product", material + "5" + doCharque, material + "4" + doCharque, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(c.muda);
        const std::string a = arquivo(id);
        EXPECT_EQ(componentes(a, f.charque).size(), c.linhas0210);
        EXPECT_EQ(linhas(a, "0210").size(), c.linhas0210);
        EXPECT_EQ(tem(campo(a, "0200", 1), caixa), c.linhas0210 > 0);
        exec(c.volta);
    }
}

// Block K of a production month whose striploin and jerked beef have sheets: K235 and K255 name the
// component a consumed item substitutes (a cut for a cut, the packing for the salt), as 0210 names
// it; 016 leaves the field blank. Without a sheet the striploin's deboning and requisitions are no
// consumption of 015's; 016 writes them.
TEST_F(FichaTecnica306Test, TheSubstitutesOfBlockK) {
    empresaPrincipal();
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
    fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
    const int id = insereApuracao(1);
    efdtest::MesDosBlocos dezembro(database, fx, "2021-12");
    dezembro.estoque();
    const efdtest::Producao p = dezembro.producao();
    const std::string sal = value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    const auto material = [&](const std::string& produto) {
        return value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
    };
    exec("INSERT INTO norda_pcp.ficha_tecnica VALUES (7, 'CONTRA FILE'), (8, 'CHARQUE')");
    exec("UPDATE norda_ven.produto SET id_ficha_tecnica = 7 WHERE codigo_produto = '" + p.contra + "'");
    exec("UPDATE norda_ven.produto SET id_ficha_tecnica = 8 WHERE codigo_produto = '" + p.charque + "'");
    exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, codigo_material,"
         " quantidade, unidade_medida, tipo) VALUES (71, 7, " + material(p.dianteiro) + ", 1.1, 'KG', 'I'),"
         " (72, 7, " + sal + ", 0.02, 'KG', 'I'), (81, 8, " + material(p.dianteiro) + ", 1.3, 'KG', 'I')");
    exec("INSERT INTO norda_pcp.ficha_tecnica_item_sub VALUES (71, " + material(p.traseiro) + "), (72, " +
         std::to_string(p.embalagem) + "), (81, " + material(p.traseiro) + ")");
    const std::string embalagem = "M" + std::to_string(p.embalagem);
    const auto substitutos = [&](const std::string& a, const std::string& reg, std::size_t item, std::size_t subst) {
        Linhas out;
        for (const auto& l : linhas(a, reg)) out.push_back({l[item], l[subst]});
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto daContra = [&](const std::string& a) {
        Linhas out;
        bool sob = false;
        for (const auto& l : efdtest::Linhas(a)) {
            if (l.empty()) continue;
            if (l[0] == "K230") sob = l[4] == p.contra;
            else if (sob && l[0] == "K235") out.push_back({l[2], l[4]});
            else sob = false;
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::string a = arquivo(id);
    const std::string daSal = "M" + sal;
    const Linhas k235 = daContra(a);
    EXPECT_TRUE(std::find(k235.begin(), k235.end(), std::vector<std::string>{p.traseiro, p.dianteiro}) != k235.end());
    EXPECT_TRUE(std::find(k235.begin(), k235.end(), std::vector<std::string>{p.dianteiro, ""}) != k235.end());
    EXPECT_TRUE(std::find(k235.begin(), k235.end(), std::vector<std::string>{embalagem, daSal}) != k235.end());
    EXPECT_EQ(substitutos(a, "K255", 2, 4), (Linhas{{p.traseiro, p.dianteiro}}));
    // What COD_INS_SUBST names is a component of the produced item's 0210.
    EXPECT_EQ(componentes(a, p.contra), (Linhas{{"0210", daSal, "0,020000", "0,0000"},
                                                {"0210", p.dianteiro, "1,100000", "0,0000"}}));
    EXPECT_EQ(componentes(a, p.charque), (Linhas{{"0210", p.dianteiro, "1,300000", "0,0000"}}));

    const std::string b = arquivo(id, efd308::Leiaute308());
    for (const auto& l : daContra(b)) EXPECT_EQ(l[1], "") << l[0];
    EXPECT_EQ(substitutos(b, "K255", 2, 4), (Linhas{{p.traseiro, ""}}));

    // The striploin without a sheet: no deboning and no requisitions in 015.
    exec("UPDATE norda_ven.produto SET id_ficha_tecnica = NULL WHERE codigo_produto = '" + p.contra + "'");
    exec("DELETE FROM norda_pcp.ficha_tecnica_item WHERE codigo_produto_ficha = '" + p.contra + "'");
    const auto itens = [](const Linhas& k) {
        std::vector<std::string> out;
        for (const auto& l : k) out.push_back(l[0]);
        return out;
    };
    const auto semFicha = itens(daContra(arquivo(id)));
    for (const std::string& c : {p.traseiro, p.dianteiro, embalagem}) EXPECT_FALSE(tem(semFicha, c)) << c;
    const auto semFicha308 = itens(daContra(arquivo(id, efd308::Leiaute308())));
    for (const std::string& c : {p.traseiro, p.dianteiro, embalagem}) EXPECT_TRUE(tem(semFicha308, c)) << c;
}

// An order started before the period consumes over its own days in 015: its deboning of the last
// day of November shares the striploin's 50 kg with those of December; 016's window starts with the
// period.
TEST_F(FichaTecnica306Test, TheConsumptionOfAnOrderStartedBeforeThePeriod) {
    empresaPrincipal();
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
    fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
    const int id = insereApuracao(1);
    efdtest::MesDosBlocos dezembro(database, fx, "2021-12");
    dezembro.estoque();
    const efdtest::Producao p = dezembro.producao();
    exec("UPDATE norda_pcp.tabela_pcp SET data_programacao = '2021-11-29 07:00' WHERE id_tabela_pcp = 101");
    exec("INSERT INTO norda_pec.pesagem_desossa VALUES (9, 101, NULL, '" + p.traseiro +
         "', 1, '2021-11-30 09:00', 10, 1)");
    const auto desossa = [&](const std::string& a) {
        Linhas out;
        bool sob = false;
        for (const auto& l : efdtest::Linhas(a)) {
            if (l.empty()) continue;
            if (l[0] == "K230") sob = l[4] == p.contra;
            else if (sob && l[0] == "K235" && (l[2] == p.traseiro || l[2] == p.dianteiro))
                out.push_back({l[1], l[2], l[3]});
            else if (l[0] != "K235") sob = false;
        }
        return out;
    };
    EXPECT_EQ(desossa(arquivo(id)), (Linhas{{"05122021", p.traseiro, "31,818"}, {"06122021", p.dianteiro, "18,181"}}));
    EXPECT_EQ(desossa(arquivo(id, efd308::Leiaute308())),
              (Linhas{{"05122021", p.traseiro, "30,000"}, {"06122021", p.dianteiro, "20,000"}}));
}

} // namespace
