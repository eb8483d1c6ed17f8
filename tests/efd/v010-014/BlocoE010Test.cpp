// Blocks D and E of the layouts of 2016 to 2018 (COD_VER 010 to 012) on a month assessed and closed
// by the run: a CT-e and a telephone bill booked to accounts, a rate difference and a poverty fund to
// one state and a substitute registration in another. D100 has the cities, and D100 and D500 the
// account, from 2018 on. 2016 writes the state's one balance of both (14 fields) and each adjustment
// item apart, 2017 on two balances (22) and the items per code;
// 2016 and 2017 write no group for the state of the registration alone. Each file ties with its
// documents by the guide's rules.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

struct Caso {
    const char* codVer;
    const efd::Layout& (*leiaute)();
    const char* mes; // "2016-03"
    // The states of E300, and the one line of GO's E310.
    std::vector<std::string> estados;
    std::vector<std::string> e310Go;
    std::size_t camposD100; // the CT-e's D100, REG included
    const char* contaD100;  // its COD_CTA (the telephone bill's D500 has one where this has)
    std::vector<std::string> e311Valores; // GO's E311 lines' values
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.codVer;
}

class BlocoE010Test : public efdtest::Mes316Test, public ::testing::WithParamInterface<Caso> {
protected:
    BlocoE010Test() : Mes316Test("efd010_blocoe_", ", norda_fis.tabela_obrigacao_icms, norda_fis.substituto_tributario, norda_fis.historico_icms") {}
};

// Two sales to consumers in GO, each with a rate difference of 5,00 and a poverty fund of 2,00 of that
// state (the run keeps a DIFAL row and an FCP row of GO), and a third of 3,00 and 1,00; the company
// registered as substitute in SP, with a sale with ST to SP and no rate difference there.
TEST_P(BlocoE010Test, TheStatesRateDifferenceAndPovertyFund) {
    const Caso& c = GetParam();
    const std::string mes = c.mes;
    usaLeiaute(c.leiaute(), mes + "-01");
    empresaPrincipal();
    const int id = insereApuracao();
    const std::string a = std::to_string(id);
    exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
         " VALUES (1, 'SP', '135792465469') ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER'), (3, '003', 'DIFAL')");
    for (const auto& [dia, difal, fcp] : {std::tuple{"04", "5.00", "2.00"}, std::tuple{"11", "5.00", "2.00"},
                                          std::tuple{"18", "3.00", "1.00"}})
        fx.notaSaida({.uf = "GO", .emissao = mes + "-" + dia})
            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .valorFcp = fcp,
                   .difalDestino = difal, .aliquotaInternaDestino = "19"});
    // The fixture's poverty fund is the note's own; here it is the destination's.
    exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = valor_combate_pobreza_total");
    fx.notaSaida({.uf = "SP", .emissao = mes + "-08"})
        .item({.quantidade = "10", .valorUnitario = "50.00", .cfop = "6401", .cst = "010", .baseSt = "700",
               .aliquotaSt = "18"});
    // A CT-e bought from SP, its item booked to an account.
    const long cte = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88121", .emissao = mes + "-15"})
                         .item({.quantidade = "1", .valorUnitario = "300.00"})
                         .id();
    exec("UPDATE norda_nfe.item_nota SET cod_cta_item = '3.1.02.001' WHERE id_nota_fiscal = " + std::to_string(cte));
    // A telephone bill.
    const long telefone = fx.notaEntrada({.modelo = "22", .serie = "UN", .numero = "1234567", .emissao = mes + "-08"})
                              .item({.quantidade = "1", .valorUnitario = "250.00", .cfop = "1303"})
                              .id();
    exec("UPDATE norda_nfe.item_nota SET cod_cta_item = '3.2.05.001' WHERE id_nota_fiscal = " + std::to_string(telefone));
    const std::string vencimento = mes + "-10";
    exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
         " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
    value("SELECT demo.apura_mes(" + a + ", timestamp '" + vencimento + " 09:00' + interval '25 days')");
    // Two other debits of 1,00 of one code on GO's DIFAL row, and the month assessed again with them.
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
         " VALUES (61, 'OUTROS DEBITOS DIFAL', 'D', 0, 0, 1)");
    exec("INSERT INTO norda_fis.apuracao_difal_item (id_apuracao_difal_item, id_apuracao_difal, id_historico_icms,"
         " codigo_ajuste, valor) SELECT k, d.id_apuracao_difal, 61, 'GO200001', 1.00 FROM norda_fis.apuracao_difal d,"
         " generate_series(1, 2) k WHERE d.id_apuracao_icms = " + a + " AND d.origem = 'D'");
    value("SELECT demo.apura_mes(" + a + ", timestamp '" + vencimento + " 10:00' + interval '25 days')");
    exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = 3, codigo_receita_efd = '100102',"
         " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
    exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '100099',"
         " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
    value("SELECT demo.fecha_mes(" + a + ", timestamp '" + vencimento + " 16:00' + interval '26 days')");
    EXPECT_EQ(value("SELECT string_agg(uf || origem || ' ' || (valor_saida_difal + valor_saida_fcp) || ' ' ||"
                    " imposto_recolher, ' ' ORDER BY origem) FROM norda_fis.apuracao_difal WHERE id_apuracao_icms = " + a),
              "GOD 13.00 15.00 GOF 5.00 5.00");

    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    std::vector<std::string> estados;
    for (const auto& l : linhas(arquivo, "E300")) estados.push_back(l.at(1));
    EXPECT_EQ(estados, c.estados);
    const Linhas d100 = linhas(arquivo, "D100");
    ASSERT_EQ(d100.size(), 1u);
    EXPECT_EQ(d100[0].size(), c.camposD100);
    EXPECT_EQ(d100[0].at(22), c.contaD100);
    const Linhas d500 = linhas(arquivo, "D500");
    ASSERT_EQ(d500.size(), 1u);
    EXPECT_EQ(d500[0].at(22), *c.contaD100 ? "3.2.05.001" : "");
    const Linhas e310 = linhas(arquivo, "E310");
    ASSERT_EQ(e310.size(), c.estados.size());
    EXPECT_EQ(e310.at(0), c.e310Go);
    for (std::size_t i = 1; i < e310.size(); ++i) EXPECT_EQ(e310[i].at(1), "0") << i;
    std::vector<std::string> e311;
    for (const auto& l : linhas(arquivo, "E311")) e311.push_back(l.at(3));
    EXPECT_EQ(e311, c.e311Valores);
    // GO's one guide (both rows are due on one day under one revenue code) pays what the line leaves.
    std::vector<std::string> guias;
    for (const auto& l : linhas(arquivo, "E316")) guias.push_back(l.at(2));
    EXPECT_EQ(guias, (std::vector<std::string>{"20,00"}));
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

const std::string z = "0,00";
INSTANTIATE_TEST_SUITE_P(
    Leiautes, BlocoE010Test,
    ::testing::Values(
        // One balance: DIFAL 13,00 and 2,00 of other debits, FCP 5,00, of the two rows, 20,00 to pay;
        // each item its own E311 line.
        Caso{"010", efd218::Leiaute218, "2016-03", {"GO"},
             {"E310", "1", z, "13,00", "2,00", "5,00", z, z, z, "20,00", z, "20,00", z, "0"}, 23, "", {"1,00", "1,00"}},
        Caso{"011", efd219::Leiaute219, "2017-03", {"GO"},
             {"E310", "1", z, "13,00", "2,00", z, z, "15,00", z, "15,00", z, "0", z, "5,00", z, z, z, "5,00", z,
              "5,00", z, "0"}, 23, "", {"2,00"}},
        // From 2018 the registration's state has its zero group.
        Caso{"012", efd221::Leiaute221, "2018-03", {"GO", "SP"},
             {"E310", "1", z, "13,00", "2,00", z, z, "15,00", z, "15,00", z, "0", z, "5,00", z, z, z, "5,00", z,
              "5,00", z, "0"}, 25, "3.1.02.001", {"2,00"}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string("COD_VER_") + i.param.codVer; });

} // namespace
