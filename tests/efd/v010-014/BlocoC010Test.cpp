// Block C of the layouts of 2016 to 2020 (COD_VER 010 to 014): what each layout's C100 writes
// differently from the next newer one's.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using efd010test::de;
using efd010test::Leiaute;
using efd010test::leiautes;

class BlocoC010Test : public efdtest::Mes316Test {
protected:
    BlocoC010Test() : Mes316Test("efd010bc_", "", {}) {}

    void usa(const Leiaute& l) { usaLeiaute(l.leiaute(), std::string(l.mes) + "-01"); }
    std::string dia(const Leiaute& l, const char* d) const { return std::string(l.mes) + "-" + d; }

    // The C100 lines of the file by their number.
    static std::map<std::string, std::vector<std::string>> notas(const std::string& arquivo) {
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& l : linhas(arquivo, "C100")) out[l.at(7)] = l;
        return out;
    }
};

// IND_FRT of a note of each freight mode: every layout writes the mode as it is (0 the sender's, 1
// the addressee's, 2 a third party's: the NF-e's own code, which the published table of every year
// from 2012 on shares), entries and exits alike.
TEST_F(BlocoC010Test, TheFreightIndicatorOfEachLayout) {
    struct Caso {
        const char* codVer;
        const char* entradas; // the IND_FRT of the entries of mode 0, 1 and 2
        const char* saidas;   // and of the exits
    };
    const std::vector<Caso> casos = {
        {"010", "012", "012"}, {"011", "012", "012"}, {"012", "012", "012"},
        {"013", "012", "012"}, {"014", "012", "012"},
    };
    empresaPrincipal();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal");
        for (int modo = 0; modo < 3; ++modo) {
            const std::string m = std::to_string(modo);
            const long e = fx.notaEntrada({.numero = "10" + m, .emissao = dia(l, "04")}).item({}).id();
            const long s = fx.notaSaida({.numero = "20" + m, .emissao = dia(l, "05")}).item({}).id();
            exec("UPDATE norda_nfe.nota_fiscal SET modalidade_frete = " + m + " WHERE id_nota_fiscal IN (" +
                 std::to_string(e) + ", " + std::to_string(s) + ")");
        }
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        const auto n = notas(a);
        std::string entradas, saidas;
        for (const char* m : {"0", "1", "2"}) {
            entradas += n.at(std::string("10") + m).at(16);
            saidas += n.at(std::string("20") + m).at(16);
        }
        EXPECT_EQ(entradas, c.entradas);
        EXPECT_EQ(saidas, c.saidas);
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// A note of situation 08 (special regime): 2.0.18 to 2.0.21 write it blank from DT_E_S to
// VL_COFINS_ST, its participant, key and date kept; 3.0.1 on with its date and values.
TEST_F(BlocoC010Test, ASpecialRegimeNoteIsBlankUpTo2018) {
    struct Caso {
        const char* codVer;
        bool emBranco;
    };
    const std::vector<Caso> casos = {{"010", true}, {"011", true}, {"012", true}, {"013", false}, {"014", false}};
    empresaPrincipal();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal");
        const long s = fx.notaSaida({.numero = "301", .emissao = dia(l, "06")}).item({}).id();
        fx.notaSaida({.numero = "302", .emissao = dia(l, "06")}).item({});
        exec("UPDATE norda_nfe.nota_fiscal SET regime_especial_norma_especifica = 1 WHERE id_nota_fiscal = " +
             std::to_string(s));
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        const auto n = notas(a);
        const auto& especial = n.at("301");
        const auto& comum = n.at("302");
        ASSERT_EQ(especial.at(5), "08");
        ASSERT_EQ(comum.at(5), "00");
        // COD_PART and DT_DOC as any note's.
        EXPECT_FALSE(especial.at(3).empty());
        EXPECT_EQ(especial.at(9), comum.at(9));
        // DT_E_S (field 11) to VL_COFINS_ST (field 29).
        for (std::size_t campo = 10; campo <= 28; ++campo) {
            SCOPED_TRACE(campo);
            if (c.emBranco)
                EXPECT_EQ(especial.at(campo), "");
            else
                EXPECT_EQ(especial.at(campo), comum.at(campo));
        }
        EXPECT_EQ(comum.at(10), comum.at(9));
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// C197 of a purchase with a rate difference of two equal items, its category with an adjustment
// code, and of a sale with FUNDERSUL, in March 2019 whatever the layout: 3.0.3 sums the two items
// and counts the value as the company does (ICMS here), and has the FUNDERSUL line; 3.0.1 the same,
// the value always as other values; 2.0.21 and 2.0.19 one line per item, the value as ICMS, and no
// FUNDERSUL. Each note's lines once, after its first observation; a purchase whose category has no
// code has none.
TEST_F(BlocoC010Test, TheAdjustmentsOfANoteInEachLayout) {
    struct Caso {
        const char* codVer;
        std::vector<std::string> compra; // COD_AJ, VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS of each line
        bool fundersul;
    };
    const std::vector<std::string> somada = {"MS70000001", "500,00", "10,00", "24,00", "0,00"};
    const std::vector<std::string> item = {"MS70000001", "250,00", "10,00", "12,00", "0,00"};
    const std::vector<Caso> casos = {
        {"014", somada, true},
        {"013", {"MS70000001", "500,00", "10,00", "0,00", "24,00"}, true},
        {"012", {item[0], item[1], item[2], item[3], item[4], item[0], item[1], item[2], item[3], item[4]}, false},
        {"011", {item[0], item[1], item[2], item[3], item[4], item[0], item[1], item[2], item[3], item[4]}, false},
    };
    empresaPrincipal();
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, codigo_ajuste_dif_aliquota)"
         " VALUES (501, NULL), (502, 'MS70000001') ON CONFLICT DO NOTHING");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        usaLeiaute(de(c.codVer).leiaute(), "2019-03-01");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        const long comCodigo = fx.notaEntrada({.uf = "SP", .numero = "401", .emissao = "2019-03-04"})
                                   .item({.valorDiferencial = "12.00"})
                                   .item({.valorDiferencial = "12.00"})
                                   .observacao("OUTRA OBSERVACAO")
                                   .observacao("Dif. Aliquota no vr de 24,00")
                                   .id();
        const long semCodigo = fx.notaEntrada({.uf = "SP", .numero = "402", .emissao = "2019-03-05"})
                                   .item({.valorDiferencial = "8.00"})
                                   .observacao("Dif. Aliquota no vr de 8,00")
                                   .id();
        const long venda = fx.notaSaida({.numero = "403", .emissao = "2019-03-06"}).item({}).observacao("FUNDERSUL").id();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 502 WHERE id_nota_fiscal = " +
             std::to_string(comCodigo));
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 501 WHERE id_nota_fiscal = " +
             std::to_string(semCodigo));
        exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 3.21 WHERE id_nota_fiscal = " + std::to_string(venda));
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
        // Each note's C195 and C197 lines in file order, the C197 ones by their fields.
        std::map<std::string, std::vector<std::string>> sob;
        std::string nota;
        for (const auto& l : efdtest::Linhas(a)) {
            if (l.empty()) continue;
            if (l[0] == "C100") nota = l.at(7);
            if (l[0] == "C195") sob[nota].push_back("C195");
            if (l[0] == "C197")
                for (std::size_t campo : {1, 4, 5, 6, 7}) sob[nota].push_back(l.at(campo));
        }
        std::vector<std::string> compra = {"C195"};
        compra.insert(compra.end(), c.compra.begin(), c.compra.end());
        compra.push_back("C195");
        EXPECT_EQ(sob["401"], compra);
        EXPECT_EQ(sob["402"], std::vector<std::string>{"C195"});
        std::vector<std::string> saida = {"C195"};
        if (c.fundersul)
            for (const char* f : {"MS70000002", "0,00", "0,00", "3,21", "0,00"}) saida.push_back(f);
        EXPECT_EQ(sob["403"], saida);
    }
}

} // namespace
