// Block K of the 2015 file (COD_VER 009) in the plant's production month of March 2015, assessed and
// closed by the run: the reclassifications (K220) without another group's, the processor's returns
// (K250) with what they consumed (K255) adding up to them, and a month not asking for block K.
#include "efd/v005-009/Leiautes.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;
constexpr const char* kMes = "2015-03";

class BlocoK009Test : public efdtest::Mes316Test {
protected:
    BlocoK009Test()
        : Mes316Test("efd009k_",
                     ", norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie,"
                     " norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                     " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_pcp.ficha_tecnica,"
                     " norda_fis.tabela_obrigacao_icms",
                     {}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd214::Leiaute214(), std::string(kMes) + "-01");
    }

    static std::string data(const std::string& d) { return d + "032015"; }

    // The plant's production month, with a branch and a company of another group.
    efdtest::Producao mes(efdtest::MesDosBlocos& m) {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        m.estoque();
        return m.producao();
    }
    int apurado(int geraBlocoK = 1) {
        const int id = insereApuracao(geraBlocoK);
        efd010test::ApuraEFecha(database, id, kMes);
        return id;
    }
    // The lines of the records whose code starts with `registro`, each as its fields joined by "|".
    static Textos bloco(const std::string& arquivo, const std::string& registro) {
        Textos t;
        for (const auto& campos : efdtest::Linhas(arquivo)) {
            if (campos.empty() || campos[0].rfind(registro, 0) != 0) continue;
            std::string s;
            for (const auto& c : campos) s += c + "|";
            t.push_back(s);
        }
        return t;
    }
    static double numero(std::string s) {
        s[s.find(',')] = '.';
        return std::stod(s);
    }
};

// K220 of 2015, five fields: the note's items booked as another product, the slaughter lot's price
// adjustment between materials, the shipment of striploin from chuck; no reclassification order. The
// other group's shipment of the same day is not the file's.
TEST_F(BlocoK009Test, TheReclassificationsWithoutAnotherGroups) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    m.reclassificacao(p);
    m.outroGrupo(p);
    const std::string a = geraVerificado(apurado());
    auto material = [&](const std::string& produto) {
        return "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
    };
    EXPECT_EQ(bloco(a, "K220"), (Textos{"K220|" + data("07") + "|" + material(p.boi) + "|" + material(p.carcaca) + "|2,000|",
                                        "K220|" + data("08") + "|" + p.boi + "|" + p.carcaca + "|3,000|",
                                        "K220|" + data("15") + "|" + p.acem + "|" + p.contra + "|8,000|"}));
}

// The processor's returns of the orders closed in the month, per day and item (K250), and under each
// the raw materials sent on its order at the item's yield (K255), on two days: each K250 line's K255
// quantities add up to its own, the difference on one line alone.
TEST_F(BlocoK009Test, TheProcessorsConsumptionAddsUpToItsReturn) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    m.remessas(p);
    const std::string a = geraVerificado(apurado());
    const Textos k25 = bloco(a, "K25");
    ASSERT_FALSE(k25.empty());
    std::map<std::string, double> consumido, produzido;
    std::map<std::string, std::set<std::string>> dias;
    std::string atual;
    for (const auto& l : linhas(a, "K250")) produzido[l.at(1) + " " + l.at(2)] = numero(l.at(3));
    for (const auto& l : efdtest::Linhas(a)) {
        if (l.empty()) continue;
        if (l[0] == "K250") atual = l.at(1) + " " + l.at(2);
        if (l[0] == "K255") {
            consumido[atual] += numero(l.at(3));
            dias[atual].insert(l.at(1));
            EXPECT_GE(numero(l.at(3)), 0.0) << l.at(2);
        }
    }
    ASSERT_FALSE(produzido.empty());
    bool duasDatas = false;
    for (const auto& [chave, qtd] : produzido) {
        SCOPED_TRACE(chave);
        if (!consumido.count(chave)) continue;
        EXPECT_NEAR(consumido[chave], qtd, 0.0005);
        duasDatas = duasDatas || dias[chave].size() > 1;
    }
    EXPECT_TRUE(duasDatas) << "a return consumed on two days";
}

// A month not asking for block K: no K line, no 0210 and none of the stock's items in 0200.
TEST_F(BlocoK009Test, WithoutBlockKNoneOfItsItems) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    mes(m);
    const std::string a = geraVerificado(apurado(0));
    EXPECT_EQ(bloco(a, "K"), Textos{});
    EXPECT_EQ(linhas(a, "0210").size(), 0u);
    const std::string sal = "M" + value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    EXPECT_FALSE(temLinha(a, "0200", 1, sal));
    // Asked for, the stock's items are declared.
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1");
    EXPECT_TRUE(temLinha(geraVerificado(std::stoi(value("SELECT max(id_apuracao_icms) FROM norda_fis.apuracao_icms"))), "0200",
                         1, sal));
}

} // namespace
