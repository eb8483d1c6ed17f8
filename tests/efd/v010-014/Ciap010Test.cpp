// Block G of the layouts of 2016 to 2020 (COD_VER 010 to 014): which instalments, write-offs and
// sums each layout's CIAP writes, and the shape of G130 and G140, in months assessed and closed by
// the run.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using efd010test::de;
using efd010test::Leiaute;
using efd010test::leiautes;
using Textos = std::vector<std::string>;

class Ciap010Test : public efdtest::Mes316Test {
protected:
    Ciap010Test() : Mes316Test("efd010ciap_", ", norda_fis.bem, norda_fis.conta_corrente_ciap, norda_fis.tabela_obrigacao_icms", {}) {}

    void usa(const Leiaute& l) { usaLeiaute(l.leiaute(), std::string(l.mes) + "-01"); }

    // The layout's month with nothing in it but company 1: the month's builders and the supplier
    // every asset is bought from.
    struct Mes {
        efdtest::MesDosBlocos m;
        long fornecedor;
    };
    Mes mesDe(const Leiaute& l) {
        usa(l);
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_fis.bem CASCADE");
        empresaPrincipal();
        return {efdtest::MesDosBlocos(database, fx, l.mes), fx.entidade({.nome = "METALURGICA PANTANAL LTDA"})};
    }

    // The month assessed and closed by the run, then written.
    std::string geraApurado(const Leiaute& l) {
        const int id = insereApuracao();
        efd010test::ApuraEFecha(database, id, l.mes);
        const std::string arquivo = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
        EXPECT_EQ(efdtest::NaoDeclarados(arquivo), Textos{});
        return arquivo;
    }

    static double numero(std::string s) {
        s[s.find(',')] = '.';
        return std::stod(s);
    }

    // G125 as "asset|type|instalment|instalment value", in the file's order.
    static Textos movimentos(const std::string& arquivo) {
        Textos t;
        for (const auto& g : linhas(arquivo, "G125")) t.push_back(g.at(1) + "|" + g.at(3) + "|" + g.at(8) + "|" + g.at(9));
        return t;
    }
};

// Five assets, each bought a year before, with the month's instalment (MesDosBlocos::cincoBens).
// 2.0.19 on take the active instalments of the assets not written off before the month and the
// inactive ones of those written off in it, BA each instalment of an asset written off in the month
// and OT each active one, and G110's balance and sum are G125's. 2.0.18 takes every instalment of an
// asset not written off before the month, BA the asset's last instalment, OT any instalment of an
// asset written off, and G110 sums its own instalments.
TEST_F(Ciap010Test, InstalmentsWriteOffsAndSumsOf2016AgainstLaterLayouts) {
    struct Caso {
        const char* codVer;
        Textos movimentos;
        const char* saldoInicial;
        const char* somaParcelas;
    };
    const std::vector<Caso> casos = {
        {"010",
         {"BEM-A|SI|010|10,00", "BEM-B|SI|007|20,00", "BEM-C|BA|000|0,00", "BEM-C|SI|048|30,00", "BEM-D|OT|000|0,00",
          "BEM-D|SI|020|40,00", "BEM-E|OT|000|0,00", "BEM-E|SI|030|50,00"},
         "7200,00",
         "150,00"},
        {"011",
         {"BEM-A|SI|010|10,00", "BEM-C|SI|048|30,00", "BEM-D|OT|000|0,00", "BEM-D|BA|000|0,00", "BEM-D|SI|020|40,00",
          "BEM-E|BA|000|0,00", "BEM-E|SI|030|50,00"},
         "6240,00",
         "130,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        auto [m, fornecedor] = mesDe(l);
        m.cincoBens(fornecedor);
        // A sale of the month: G110's share.
        fx.notaSaida({.empresa = 1, .emissao = m.dia("12")}).item();

        const std::string a = geraApurado(l);
        EXPECT_EQ(movimentos(a), c.movimentos);
        const auto g110 = linhas(a, "G110");
        ASSERT_EQ(g110.size(), 1u);
        EXPECT_EQ(g110[0].at(3), c.saldoInicial);
        EXPECT_EQ(g110[0].at(4), c.somaParcelas);
        // ICMS_APROP is the line's SOM_PARC at the month's share, in every layout: from 2.0.19 on the
        // inactive instalment of BEM-B, which G125 leaves out, is no credit either.
        EXPECT_GT(numero(g110[0].at(7)), 0.0);
        EXPECT_NEAR(numero(g110[0].at(8)), std::round(numero(c.somaParcelas) * numero(g110[0].at(7)) * 100) / 100,
                    0.001);
        // A write-off (BA) has no note under it; every other movement its acquisition note.
        const auto ba = std::count_if(c.movimentos.begin(), c.movimentos.end(),
                                      [](const std::string& t) { return t.find("|BA|") != std::string::npos; });
        EXPECT_EQ(linhas(a, "G130").size(), c.movimentos.size() - static_cast<std::size_t>(ba));
    }
}

// G130 and G140 of each layout: 2020's with NUM_DA and the item's quantity, unit and ICMS values (9
// and 9 fields), 2016 to 2019 without (8 and 3). Two assets bought through one note line: each
// movement's G140 names the line once, the asset's own (the older files repeated the line once per
// asset the line brought in). A month without outgoing value writes G110 with a zero share.
TEST_F(Ciap010Test, NotesAndItemsOfEachLayoutOneLinePerAsset) {
    struct Caso {
        const char* codVer;
        std::size_t camposG130, camposG140;
    };
    const std::vector<Caso> casos = {{"010", 8, 3}, {"011", 8, 3}, {"012", 8, 3}, {"013", 8, 3}, {"014", 9, 9}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        auto [m, fornecedor] = mesDe(l);
        m.bem(fornecedor, 701, "BEM-F", m.outroMes(-6) + "-03", "1200.00", 6, "25.00");
        m.parcela(711, 701, 7, "25.00", 1);
        // A second asset of the same note line.
        m.bemDaMesmaLinha(702, 701, "BEM-G", "600.00", 6, "12.50");
        m.parcela(712, 702, 7, "12.50", 1);

        const std::string a = geraApurado(l);
        EXPECT_EQ(movimentos(a), (Textos{"BEM-F|SI|006|25,00", "BEM-G|SI|006|12,50"}));
        const auto g130 = linhas(a, "G130");
        const auto g140 = linhas(a, "G140");
        ASSERT_EQ(g130.size(), 2u);
        ASSERT_EQ(g140.size(), 2u);
        for (const auto& g : g130) EXPECT_EQ(g.size(), c.camposG130);
        for (const auto& g : g140) {
            EXPECT_EQ(g.size(), c.camposG140);
            EXPECT_EQ(g.at(1), "1");
        }
        if (c.camposG140 == 9) {
            EXPECT_EQ(g140[0].at(5), "1200,00");
            EXPECT_EQ(g140[1].at(5), "600,00");
        }
        // No outgoing value: a zero share and nothing appropriated.
        const auto g110 = linhas(a, "G110");
        ASSERT_EQ(g110.size(), 1u);
        EXPECT_EQ(g110[0].at(4), "37,50");
        EXPECT_EQ((Textos{g110[0].at(5), g110[0].at(6), g110[0].at(7), g110[0].at(8)}),
                  (Textos{"0,00", "0,00", "0,0000", "0,00"}));
    }
}

} // namespace
