// Blocks G and 1 of the 2015 file (COD_VER 009), in months of March 2015: the CIAP's movements, notes
// and sums (the month assessed and closed by the run), and each group of block 1 with its 1010
// indicator. Each file passes the block-9 check, the 2015 field counts and the reference check.
#include "efd/v005-009/Leiautes.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDoBloco1.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/v010-014/MesApurado.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Textos = std::vector<std::string>;
constexpr const char* kMes = "2015-03";

class BlocosG1Test : public efdtest::Mes316Test {
public:
    static constexpr const char* kTabelas =
        ", norda_fis.bem, norda_fis.conta_corrente_ciap, norda_fis.tabela_obrigacao_icms, norda_ven.invoice,"
        " norda_ven.ordem_venda, norda_fin.pdv, norda_mat.categoria_nota_entrada, norda_pec.propriedade_rural,"
        " norda_fis.parametro_dipam, norda_ven.parametros_nfe_contingencia, norda_mat.inutilizacao_nfe";
    BlocosG1Test() : Mes316Test("efd009g1_", kTabelas) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd214::Leiaute214(), std::string(kMes) + "-01");
    }

    // Each case of a table starts from the empty month, as the fixture gave the first.
    void esvazia() {
        exec(std::string("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
                         " norda_mat.material, norda_mat.classificacao_fiscal") + kTabelas + " CASCADE");
        for (const char* s : {"norda_nfe.sq_nota_fiscal", "norda_nfe.sq_item_nota", "norda_fis.sq_apuracao_icms"})
            exec(std::string("SELECT setval('") + s + "', 1, false)");
    }
    // The lines of the records whose code starts with `prefixo`, each as its fields joined by "|".
    static Textos comecando(const std::string& arquivo, const std::string& prefixo) {
        Textos out;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0].size() != 4 || l[0].rfind(prefixo, 0) != 0) continue;
            std::string t;
            for (const auto& c : l) t += c + "|";
            out.push_back(t);
        }
        return out;
    }
    // G125 as "asset|type|movement date|instalment|instalment value", in the file's order.
    static Textos movimentos(const std::string& arquivo) {
        Textos t;
        for (const auto& g : linhas(arquivo, "G125"))
            t.push_back(g.at(1) + "|" + g.at(3) + "|" + g.at(2) + "|" + g.at(8) + "|" + g.at(9));
        return t;
    }
    // A day of March 2015 as the file writes it.
    static std::string data(const char* dia) { return std::string(dia) + "032015"; }
};

// The CIAP of 2015, a table of months:
// - five assets bought a year before, with the month's instalment, and a sale: every instalment of
//   an asset not written off before the month counts ("SI"), BA is the asset's last instalment in
//   its ledger (BEM-C, at its 48th), OT the write-offs of the month (BEM-D, BEM-E); an asset bought
//   on the 3rd is an acquisition of the month ("IM", dated on its purchase). G110's initial balance
//   is the SI rows' ICMS, its sum the month's instalments and its share the sale's;
// - two assets through one note line and no outgoing value: one G130 (8 fields) and one G140 (3
//   fields, the asset's own line) per movement, and G110 with a zero share, nothing appropriated
//   (no division by a zero total).
TEST_F(BlocosG1Test, TheCiapOfTheMonth) {
    struct Caso {
        const char* nome;
        std::function<void(efdtest::MesDosBlocos&, long)> monta;
        Textos movimentos;
        Textos g110; // SALDO_IN_ICMS to ICMS_APROP
    };
    const std::vector<Caso> casos = {
        {"five assets and a sale",
         [&](efdtest::MesDosBlocos& m, long fornecedor) {
             m.cincoBens(fornecedor);
             m.bem(fornecedor, 606, "BEM-F", m.dia("03"), "2880.00", 1, "60.00");
             m.parcela(616, 606, 2, "60.00", 1);
             fx.notaSaida({.empresa = 1, .emissao = m.dia("12")}).item();
         },
         {"BEM-A|SI|01032015|010|10,00", "BEM-B|SI|01032015|007|20,00", "BEM-C|BA|31032015|000|0,00",
          "BEM-C|SI|01032015|048|30,00", "BEM-D|OT|15032015|000|0,00", "BEM-D|SI|01032015|020|40,00",
          "BEM-E|OT|10032015|000|0,00", "BEM-E|SI|01032015|030|50,00", "BEM-F|IM|03032015|001|60,00"},
         {"7200,00", "210,00", "", "", "1,0000", "210,00"}},
        {"two assets of one line, nothing sold",
         [&](efdtest::MesDosBlocos& m, long fornecedor) {
             m.bem(fornecedor, 701, "BEM-F", m.outroMes(-6) + "-03", "1200.00", 6, "25.00");
             m.parcela(711, 701, 7, "25.00", 1);
             m.bemDaMesmaLinha(702, 701, "BEM-G", "600.00", 6, "12.50");
             m.parcela(712, 702, 7, "12.50", 1);
         },
         {"BEM-F|SI|01032015|006|25,00", "BEM-G|SI|01032015|006|12,50"},
         {"1800,00", "37,50", "0,00", "0,00", "0,0000", "0,00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        esvazia();
        empresaPrincipal();
        efdtest::MesDosBlocos m(database, fx, kMes);
        c.monta(m, fx.entidade({.nome = "METALURGICA PANTANAL LTDA"}));
        const int id = insereApuracao();
        efd010test::ApuraEFecha(database, id, kMes);
        const std::string a = geraVerificado(id);

        EXPECT_EQ(movimentos(a), c.movimentos);
        const auto g110 = linhas(a, "G110");
        ASSERT_EQ(g110.size(), 1u);
        EXPECT_EQ(g110[0].size(), 10u);
        EXPECT_EQ(g110[0].at(1), "01032015");
        EXPECT_EQ(g110[0].at(2), "31032015");
        Textos valores{g110[0].at(3), g110[0].at(4), g110[0].at(5), g110[0].at(6), g110[0].at(7), g110[0].at(8)};
        if (c.g110[2].empty()) {
            // The sale's own figures: the share is the whole month's, its amounts the run's.
            EXPECT_EQ(g110[0].at(5), g110[0].at(6));
            valores[2] = valores[3] = "";
        }
        EXPECT_EQ(valores, c.g110);
        EXPECT_EQ(g110[0].at(9), "0,00");
        // A write-off (BA) has no note under it; every other movement its acquisition note (8 fields)
        // and the asset's item of it (3).
        std::size_t comNota = 0;
        for (const auto& mv : c.movimentos) comNota += mv.find("|BA|") == std::string::npos;
        const auto g130 = linhas(a, "G130");
        const auto g140 = linhas(a, "G140");
        EXPECT_EQ(g130.size(), comNota);
        EXPECT_EQ(g140.size(), comNota);
        for (const auto& g : g130) {
            EXPECT_EQ(g.size(), 8u);
            EXPECT_EQ(g.at(1), "1");
        }
        for (const auto& g : g140) {
            EXPECT_EQ(g.size(), 3u);
            EXPECT_EQ(g.at(1), "1");
        }
    }
}

// Block 1 of 2015, a table of months, each with the lines of its group and 1010's indicators
// IND_EXP, IND_VA, IND_CART and IND_FORM (IND_CART always "N": the 2015 file has no 1600):
// - nothing: 1001 with data, 1010 all "N", 1990 counting 3;
// - two exports: 1100 with IND_DOC 0, the sales order as NRO_DE, the bill of lading's date as DT_DE
//   and NAT_EXP 0, and their notes' items (1105), no 1110;
// - a producer's cattle of one product in two units: one 1400 line of the category's code at the
//   producer's city, the units summed, both units declared;
// - card receipts: no 1600;
// - contingency forms with the range's cancelled and voided numbers (1700, 1710).
struct CasoBloco1 {
    const char* nome;
    const char* prefixo; // the lines compared, by their records' codes
    void (*monta)(class Bloco1Test&, int);
    Textos linhas;
    const char* indicadores;
};
void PrintTo(const CasoBloco1& c, std::ostream* os) {
    *os << c.nome;
}

class Bloco1Test : public BlocosG1Test, public ::testing::WithParamInterface<CasoBloco1> {
public:
    void exportacoes(int) {
        efdtest::MesDosBlocos(database, fx, kMes).exportacao(true);
        efdtest::MesDoBloco1(database, fx, kMes).exportacaoDireta();
    }
    void valorAdicionado(int id) { gadoDoProdutor(id, std::string(kMes) + "-06"); }
    void cartoes(int) {
        const long nfce = fx.notaSaida({.modelo = "65", .serie = "2", .emissao = std::string(kMes) + "-05"})
                              .item({.quantidade = "1", .valorUnitario = "100.00"})
                              .id();
        efdtest::MesDoBloco1(database, fx, kMes).cartoes(nfce);
    }
    void contingencia(int) {
        for (const char* numero : {"1201", "1202", "1203", "1204"})
            fx.notaSaida({.numero = numero,
                          .emissao = std::string(kMes) + "-22",
                          .situacao = std::string(numero) == "1203" ? testsupport::Situacao::Cancelada
                                                                    : testsupport::Situacao::Autorizada})
                .item();
        fx.notaSaida({.serie = "3", .numero = "3001", .emissao = std::string(kMes) + "-25"}).item();
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE documento LIKE '120_'");
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 5 WHERE documento = '3001'");
        exec("INSERT INTO norda_ven.parametros_nfe_contingencia VALUES (1, 1, '1', '2015/0045', '2015-03-01', NULL)");
        exec("INSERT INTO norda_mat.inutilizacao_nfe VALUES (1, 1, '1', 1205, 1206, '2015-03-23'),"
             " (2, 1, '1', 1190, 1191, '2015-03-02')");
    }
};

const CasoBloco1 kCasosBloco1[] = {
    {"nothing", "1", [](Bloco1Test&, int) {}, {"1001|0|", "1010|N|N|N|N|N|N|N|N|N|", "1990|3|"}, "NNNN"},
    {"exports", "1100", [](Bloco1Test& t, int id) { t.exportacoes(id); },
     {"1100|0|74|05032015|0|200305555001|05032015|BL-550101|05032015|09032015|10|160|",
      "1100|0|71|12032015|0|240312345001|12032015|BL-778812|12032015|02042015|10|160|"},
     "SNNN"},
    {"value_added", "14", [](Bloco1Test& t, int id) { t.valorAdicionado(id); }, {"1400|MS000101|5003702|8700,00|"},
     "NSNN"},
    {"card_receipts", "16", [](Bloco1Test& t, int id) { t.cartoes(id); }, {}, "NNNN"},
    {"contingency", "17", [](Bloco1Test& t, int id) { t.contingencia(id); },
     {"1700|02|55|1||1201|1206|2015/0045|", "1710|1203|1203|", "1710|1205|1206|", "1700|01|55|3||3001|3001|0|"},
     "NNNS"},
};

TEST_P(Bloco1Test, TheGroupsOfBlock1) {
    const CasoBloco1& c = GetParam();
    const int id = apuracao();
    c.monta(*this, id);
    const std::string a = geraVerificado(id);
    EXPECT_EQ(comecando(a, c.prefixo), c.linhas);
    const auto l1010 = linhas(a, "1010").at(0);
    EXPECT_EQ(l1010.size(), 10u);
    EXPECT_EQ(l1010.at(1) + l1010.at(5) + l1010.at(7) + l1010.at(8), c.indicadores);
    const std::string nome = c.nome;
    if (nome == "exports") {
        std::string dias;
        for (const auto& l : linhas(a, "1105")) dias += l.at(5).substr(0, 2) + " ";
        EXPECT_EQ(dias, "15 16 26 27 27 ");
        EXPECT_TRUE(linhas(a, "1110").empty());
        EXPECT_TRUE(temLinha(a, "0200", 2, "LINGUA BOVINA CONGELADA"));
    }
    if (nome == "value_added") {
        EXPECT_TRUE(temLinha(a, "0190", 1, "KG"));
        EXPECT_TRUE(temLinha(a, "0190", 1, "UN"));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, Bloco1Test, ::testing::ValuesIn(kCasosBloco1),
                         [](const ::testing::TestParamInfo<CasoBloco1>& i) { return std::string(i.param.nome); });

} // namespace
