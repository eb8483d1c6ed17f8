// Blocks D and E of the layouts of 2016 to 2020 (COD_VER 010 to 014) on months assessed and closed
// by the run. A CT-e and a telephone bill booked to accounts, a rate difference and a poverty fund to
// one state and a substitute registration in another: D100 has the cities, and D100 and D500 the
// account, from 2018 on; 2016 writes the state's one balance of both (14 fields) and each adjustment
// item apart, 2017 on two balances (22) and the items per code; 2016 and 2017 write no group for the
// state of the registration alone. The month's assessment items (a debit without origin with its
// process and document, FEEF, FUNDERSUL, a purchase's rate difference) and its IPI: E111 to E116 per
// layout, E112 and E113 only from 2020, E510 counting each note once; the funds in E111 or E115 by the
// company's state; a month without rate differences. Each file ties with its documents by the guide's
// rules.
#include "efd/v010-014/Leiautes.h"
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <set>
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
        // The state of the registration (0015) has its zero group in every layout.
        Caso{"010", efd218::Leiaute218, "2016-03", {"GO", "SP"},
             {"E310", "1", z, "13,00", "2,00", "5,00", z, z, z, "20,00", z, "20,00", z, z}, 23, "", {"1,00", "1,00"}},
        Caso{"011", efd219::Leiaute219, "2017-03", {"GO", "SP"},
             {"E310", "1", z, "13,00", "2,00", z, z, "15,00", z, "15,00", z, z, z, "5,00", z, z, z, "5,00", z, "5,00", z, z}, 23, "", {"2,00"}},
        // From 2018 the registration's state has its zero group.
        Caso{"012", efd221::Leiaute221, "2018-03", {"GO", "SP"},
             {"E310", "1", z, "13,00", "2,00", z, z, "15,00", z, "15,00", z, z, z, "5,00", z, z, z, "5,00", z, "5,00", z, z}, 25, "3.1.02.001", {"2,00"}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string("COD_VER_") + i.param.codVer; });


// The assessment items of a month, assessed and closed by the run, beside its documents: a debit the
// clerk typed without origin, with its process and a document of one item; the FEEF the run charges on
// the sales' presumed credit and the FUNDERSUL of the sales of CFOP 5101 (from March 2019 the run's,
// before the clerk's, due on the 15th); a purchase's rate difference whose category's code is a
// special debit; the rate difference and poverty fund of GO, an ST sale to SP, where the company is
// registered as substitute; and the IPI of two sales of equal totals in CFOP 5101, a purchase's, and
// an IPI debit and credit the clerk typed.
class ItensDoMes : public efdtest::Mes316Test {
protected:
    ItensDoMes()
        : Mes316Test("efd010_itens_", ", norda_fis.tabela_obrigacao_icms, norda_fis.substituto_tributario,"
                                      " norda_fis.historico_icms, norda_fis.historico_ipi,"
                                      " norda_mat.categoria_nota_entrada") {}

    efdtest::AjustesApuracao aj{database};

    // The month of `l` for a company of the state `uf`, assessed and closed by the run.
    int mes(const efd010test::Leiaute& l, const std::string& uf = "MS") {
        const std::string m = l.mes;
        usaLeiaute(l.leiaute(), m + "-01");
        empresaPrincipal();
        exec("UPDATE norda_fis.empresa SET uf = '" + uf + "', gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
        const int id = insereApuracao();
        const std::string a = std::to_string(id);
        exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1, saida_credito_registro_e110 = 0"
             " WHERE id_apuracao_icms = " + a);
        exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
             " VALUES (1, 'SP', '135792465469') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER'), (3, '003', 'DIFAL')");

        // The funds: FEEF of 10% of the sales' presumed credit, FUNDERSUL of 0,5% of the sales of 5101,
        // both debits paid outside the assessment.
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
             " extra_apuracao, efd_gia) VALUES (71, 'FEEF', '" + uf + "050001', 'D', 0, 1, 1),"
             " (72, 'FUNDERSUL', '" + uf + "050002', 'D', 0, 1, 1), (61, 'OUTROS DEBITOS DIFAL', NULL, 'D', 0, 0, 1)");
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_feef, id_historico_feef,"
             " aliquota_fundersul, id_historico_fundersul) VALUES (1, 10, 71, 0.5, 72)");
        exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (1, 5101)");

        // Two sales of equal totals with IPI, the first with a presumed credit of 17,50.
        for (const char* dia : {"03", "05"})
            fx.notaSaida({.emissao = m + "-" + dia}).item({.quantidade = "10", .valorUnitario = "25.00",
                                                           .cfop = "5101", .aliquotaIpi = "10"});
        exec("UPDATE norda_ven.item_saida_produto SET valor_credito_presumido = 17.50, base_credito_presumido = 250,"
             " aliquota_credito_presumido = 7 WHERE id_nota_fiscal = (SELECT min(id_nota_fiscal)"
             " FROM norda_nfe.nota_fiscal)");
        // A purchase with IPI, and one of consumables from SP with a rate difference of 25,55.
        fx.notaEntrada({.emissao = m + "-06"}).item({.quantidade = "4", .valorUnitario = "25.00", .aliquotaIpi = "10"});
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " codigo_ajuste_dif_aliquota) VALUES (502, 'USO E CONSUMO', 'MS70000001')");
        const long consumo = fx.notaEntrada({.uf = "SP", .numero = "31877", .emissao = m + "-09"})
                                 .observacao("MATERIAL DE USO E CONSUMO")
                                 .item({.quantidade = "1", .valorUnitario = "500.00", .cfop = "2556",
                                        .valorDiferencial = "25.55"})
                                 .id();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 502 WHERE id_nota_fiscal = " +
             std::to_string(consumo));
        // GO's rate difference and poverty fund, and the ST sale to SP.
        for (const auto& [dia, difal, fcp] : {std::tuple{"04", "5.00", "2.00"}, std::tuple{"11", "3.00", "1.00"}})
            fx.notaSaida({.uf = "GO", .emissao = m + "-" + dia})
                .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .valorFcp = fcp,
                       .difalDestino = difal, .aliquotaInternaDestino = "19"});
        exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = valor_combate_pobreza_total"
             " WHERE valor_icms_inter_uf_destino > 0");
        fx.notaSaida({.uf = "SP", .emissao = m + "-08"})
            .item({.quantidade = "10", .valorUnitario = "50.00", .cfop = "6401", .cst = "010", .baseSt = "700",
                   .aliquotaSt = "18"});

        // The clerk's debit without origin, with its process and the document it adjusts.
        aj.item(id, {.id = 901, .codigo = uf + "000010", .valor = "40.00", .origem = ""});
        aj.processo(901, 1, {.documentoArrecadacao = "GNRE1234", .numero = "0801234", .origem = "0",
                           .descricao = "AUTO DE INFRACAO", .complemento = "PARCELA UNICA"});
        const long fornecedor = fx.entidade({.nome = "FORNECEDOR DO AJUSTE LTDA"});
        const std::string sal = fx.produto({.descricao = "SAL GROSSO", .unidade = "KG"});
        aj.documento(901, {.id = 1, .emitente = fornecedor, .modelo = 1, .serie = "1", .subserie = "2",
                         .numero = "4471", .emissao = m + "-02", .produto = sal, .valor = "30.00"});
        // A second document whose model was not recorded: its participant, sub-series and item stay.
        aj.documento(901, {.id = 2, .emitente = fornecedor, .modelo = 1, .serie = "1", .subserie = "2",
                         .numero = "4502", .emissao = m + "-03", .produto = sal, .valor = "10.00"});
        exec("UPDATE norda_fis.historico_icms_doc SET modelo = NULL WHERE id_historico_icms_doc = 2");
        // The IPI the clerk typed: a debit of 7,00 and a credit of 2,50.
        aj.apuracaoIpi(id);
        aj.itemIpi(id, {.id = 1, .tipoHistorico = 'D', .codigoHistorico = "199", .valor = "7.00",
                        .observacao = "Ressarcimento de IPI"});
        aj.itemIpi(id, {.id = 2, .tipoHistorico = 'C', .codigoHistorico = "099", .valor = "2.50",
                        .observacao = "Credito extemporaneo"});

        apuraEFecha(a, m, [&] {
            // The FUNDERSUL due on the 15th: the clerk's item before 2019, the run's one's date changed
            // after.
            if (value("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE origem = 'U'") == "0") {
                exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms,"
                     " id_historico_icms, codigo_ajuste, valor, observacao, origem, automatico) VALUES (902, " + a +
                     ", 72, '" + uf + "050002', 2.50, 'FUNDERSUL DO MES', 'U', 0)");
            }
            exec("UPDATE norda_fis.apuracao_icms_item SET data_vencimento = DATE '" + m + "-10' + 36"
                 " WHERE origem = 'U'");
            // Two other debits of 1,00 of one code on GO's rate difference.
            exec("INSERT INTO norda_fis.apuracao_difal_item (id_apuracao_difal_item, id_apuracao_difal,"
                 " id_historico_icms, codigo_ajuste, valor) SELECT 900 + k, d.id_apuracao_difal, 61, 'GO200001', 1.00"
                 " FROM norda_fis.apuracao_difal d, generate_series(1, 2) k WHERE d.id_apuracao_icms = " + a +
                 " AND d.origem = 'D'");
        });
        return id;
    }

    // The month `m` ("2016-03") of assessment `a` assessed and closed by the run: its own ICMS due on
    // the 10th of the next month under obligation 000 and revenue 310; `itens` adds what the clerk
    // enters once the documents are assessed (items of the state's DIFAL rows among them), and the
    // month is assessed again with them; the DIFAL rows (obligation 003) and the ST ones get their
    // revenue codes and due dates, and the month is closed.
    void apuraEFecha(const std::string& a, const std::string& m, const std::function<void()>& itens) {
        const std::string vencimento = m + "-10";
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
             " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
        value("SELECT demo.apura_mes(" + a + ", timestamp '" + vencimento + " 09:00' + interval '25 days')");
        itens();
        value("SELECT demo.apura_mes(" + a + ", timestamp '" + vencimento + " 10:00' + interval '25 days')");
        exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = 3, codigo_receita_efd = '100102',"
             " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
        exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '100099',"
             " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
        value("SELECT demo.fecha_mes(" + a + ", timestamp '" + vencimento + " 16:00' + interval '26 days')");
    }
};

const std::string kFeef = "Fundo Estadual de Equil\xED" "brio Fiscal de Mato Grosso - FEEF/MT";
const std::string kFundersul = "Recolhimento da contribui\xE7\xE3" "o destinada ao FUNDERSUL";

struct CasoItens {
    const char* codVer;
    Linhas ajustes; // the lines from the first E111 to the first E116
    Linhas e116;
    std::vector<std::string> e300; // the states of E300
};
void PrintTo(const CasoItens& c, std::ostream* os) {
    *os << c.codVer;
}

class ItensDoMesCadaLeiaute : public ItensDoMes, public ::testing::WithParamInterface<CasoItens> {};

// Each layout lists the items, pays them and writes the IPI as its own rules say, and its block E
// ties with its documents and the run's assessment by the guide's rules. The sums are the run's:
// debits 169,00 (the sales' ICMS) and the clerk's 40,00, credits 52,00, 157,00 to pay; FEEF 1,75 (10%
// of 17,50), FUNDERSUL 2,50 typed by the clerk before 2019 and from then 0,5% of the two sales of 5101
// (2,75 with their IPI); the rate difference 25,55.
TEST_P(ItensDoMesCadaLeiaute, TheMonthsItemsPaymentsAndIpi) {
    const CasoItens& c = GetParam();
    const std::string arquivo = gera(mes(efd010test::de(c.codVer)));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    Linhas ajustes;
    bool dentro = false;
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        if (l[0] == "E111") dentro = true;
        if (l[0] == "E116") break;
        if (dentro) ajustes.push_back(l);
    }
    EXPECT_EQ(ajustes, c.ajustes);
    EXPECT_EQ(linhas(arquivo, "E116"), c.e116);
    std::vector<std::string> e300;
    for (const auto& l : linhas(arquivo, "E300")) e300.push_back(l.at(1));
    EXPECT_EQ(e300, c.e300);
    // Each sale of 5101 counts its total once, though both have the same.
    EXPECT_EQ(linhas(arquivo, "E510"),
              (Linhas{{"E510", "1101", "00", "110,00", "100,00", "10,00"}, {"E510", "5101", "50", "550,00", "500,00", "50,00"}}));
    EXPECT_EQ(linhas(arquivo, "E520"), (Linhas{{"E520", "0,00", "50,00", "10,00", "7,00", "2,50", "0,00", "44,50"}}));
    EXPECT_EQ(linhas(arquivo, "E530"), (Linhas{{"E530", "0", "7,00", "199", "9", "", "Ressarcimento de IPI"},
                                               {"E530", "1", "2,50", "099", "9", "", "Credito extemporaneo"}}));
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

Linhas e116(const std::string& ano, const std::string& fundersul, bool difal) {
    Linhas l = {{"E116", "000", "157,00", "1004" + ano, "310", "", "", "", "", "03" + ano},
                {"E116", "090", "1,75", "0504" + ano, "9800", "", "", "", kFeef, "03" + ano},
                {"E116", "090", fundersul, "1504" + ano, "910", "", "", "", kFundersul, "03" + ano}};
    if (difal) l.push_back({"E116", "090", "25,55", "1004" + ano, "11410", "", "", "", "Diferencial de Aliquota", "03" + ano});
    return l;
}

const std::string kFeefDaObservacao = "FEEF 10% SOBRE O CREDITO PRESUMIDO DAS SAIDAS";

INSTANTIATE_TEST_SUITE_P(
    Leiautes, ItensDoMesCadaLeiaute,
    ::testing::Values(
        // 2016: every item in the order of their histories, each described by its history; no C197, so
        // no rate difference is a special debit to pay.
        CasoItens{"010",
                  {{"E111", "MS050001", "FEEF", "1,75"}, {"E111", "MS050002", "FUNDERSUL", "2,50"},
                   {"E111", "MS000010", "HISTORICO 901", "40,00"}},
                  e116("2016", "2,50", false), {"GO", "SP"}},
        // 2017: C197 books the purchase's rate difference as ICMS, a special debit E116 pays.
        CasoItens{"011",
                  {{"E111", "MS050001", "FEEF", "1,75"}, {"E111", "MS050002", "FUNDERSUL", "2,50"},
                   {"E111", "MS000010", "HISTORICO 901", "40,00"}},
                  e116("2017", "2,50", true), {"GO", "SP"}},
        // 2018: the FEEF item described by its own observation; the registration's state has its group.
        CasoItens{"012",
                  {{"E111", "MS050001", kFeefDaObservacao, "1,75"}, {"E111", "MS050002", "FUNDERSUL", "2,50"},
                   {"E111", "MS000010", "HISTORICO 901", "40,00"}},
                  e116("2018", "2,50", true), {"GO", "SP"}},
        // 2019: C197 books the rate difference as other values, so E116 pays none; the run's FUNDERSUL.
        CasoItens{"013",
                  {{"E111", "MS050001", kFeefDaObservacao, "1,75"}, {"E111", "MS050002", "FUNDERSUL", "2,75"},
                   {"E111", "MS000010", "HISTORICO 901", "40,00"}},
                  e116("2019", "2,75", false), {"GO", "SP"}},
        // 2020: the items of reported histories by their code, the clerk's without origin with its
        // process (E112) and documents (E113: the issuer, model 01 or none recorded, the sub-series,
        // the item's product), both declared in block 0; the rate difference under 11410.
        CasoItens{"014",
                  {{"E111", "MS000010", "HISTORICO 901", "40,00"},
                   {"E112", "GNRE1234", "0801234", "0", "AUTO DE INFRACAO", "PARCELA UNICA"},
                   {"E113", "1008", "01", "1", "2", "4471", "02032020", "P00002", "30,00", ""},
                   {"E113", "1008", "", "1", "2", "4502", "03032020", "P00002", "10,00", ""},
                   {"E111", "MS050001", kFeefDaObservacao, "1,75"}, {"E111", "MS050002", "FUNDERSUL", "2,75"}},
                  e116("2020", "2,75", true), {"GO", "SP"}}),
    [](const ::testing::TestParamInfo<CasoItens>& i) { return std::string("COD_VER_") + i.param.codVer; });

// The funds' items by the company's state: a company of MS (no E115) lists them in E111, one of MT in
// E115 from 2020 on (E111 before: the 2019 layout has no E115). E116 pays those E111 lists, whose
// special debits E110's DEB_ESP carries, and not those of E115, which are information beside the
// assessment; so ΣE116 is VL_ICMS_RECOLHER + DEB_ESP in each file, and every rule ties.
struct CasoFundos {
    const char* codVer;
    const char* uf;
    std::vector<std::string> e111; // their codes
    std::vector<std::string> e115;
    std::vector<std::string> receitas; // E116's revenue codes
    const char* pago;                  // ΣE116
};
void PrintTo(const CasoFundos& c, std::ostream* os) {
    *os << c.codVer << " " << c.uf;
}

class FundosPorEstado : public ItensDoMes, public ::testing::WithParamInterface<CasoFundos> {};

TEST_P(FundosPorEstado, E111OrE115) {
    const CasoFundos& c = GetParam();
    const std::string arquivo = gera(mes(efd010test::de(c.codVer), c.uf));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    std::vector<std::string> e111, e115, receitas;
    for (const auto& l : linhas(arquivo, "E111")) e111.push_back(l.at(1));
    for (const auto& l : linhas(arquivo, "E115")) e115.push_back(l.at(1));
    for (const auto& l : linhas(arquivo, "E116")) receitas.push_back(l.at(4));
    EXPECT_EQ(e111, c.e111);
    EXPECT_EQ(e115, c.e115);
    EXPECT_EQ(receitas, c.receitas);
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    for (const auto& r : regras) {
        if (r.regra.rfind("E116", 0) == 0) {
            EXPECT_EQ(r.noArquivo, c.pago) << r.regra;
        }
    }
}

// ICMS 157,00 to pay (310), FEEF 1,75 (9800), FUNDERSUL 2,75 (910) and in 2020 the rate difference
// 25,55 (11410).
INSTANTIATE_TEST_SUITE_P(
    Estados, FundosPorEstado,
    ::testing::Values(CasoFundos{"014", "MS", {"MS000010", "MS050001", "MS050002"}, {},
                                 {"310", "9800", "910", "11410"}, "187,05"},
                      CasoFundos{"014", "MT", {"MT000010"}, {"MT050001", "MT050002"}, {"310", "11410"}, "182,55"},
                      CasoFundos{"013", "MT", {"MT050001", "MT050002", "MT000010"}, {}, {"310", "9800", "910"},
                                 "161,50"}),
    [](const ::testing::TestParamInfo<CasoFundos>& i) {
        return std::string("COD_VER_") + i.param.codVer + "_" + i.param.uf;
    });

// A month without rate differences, of a company registered in no other state, assessed and closed
// by the run: one E300, of the company's own state, with the zero E310 of the layout's shape (14
// fields in 2016, 22 from 2017) and no E311 or E316.
class SemDifal : public ItensDoMes, public ::testing::WithParamInterface<efd010test::Leiaute> {};

TEST_P(SemDifal, TheOwnStatesZeroGroup) {
    const auto& l = GetParam();
    usaLeiaute(l.leiaute(), std::string(l.mes) + "-01");
    empresaPrincipal();
    const std::string a = std::to_string(insereApuracao());
    fx.notaSaida({.emissao = std::string(l.mes) + "-10"}).item();
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
         " data_vencimento_recolher = DATE '" + std::string(l.mes) + "-10' + 31 WHERE id_apuracao_icms = " + a);
    value("SELECT demo.apura_mes(" + a + ", timestamp '" + l.mes + "-10 09:00' + interval '25 days')");
    value("SELECT demo.fecha_mes(" + a + ", timestamp '" + l.mes + "-10 16:00' + interval '26 days')");
    const std::string arquivo = gera(std::stoi(a));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    const Linhas e300 = linhas(arquivo, "E300");
    ASSERT_EQ(e300.size(), 1u);
    EXPECT_EQ(e300[0].at(1), "MS");
    const Linhas e310 = linhas(arquivo, "E310");
    ASSERT_EQ(e310.size(), 1u);
    const bool de2016 = l.codVer == std::string("010");
    std::vector<std::string> zero(de2016 ? 14 : 22, "0,00");
    zero[0] = "E310";
    zero[1] = "0";
    EXPECT_EQ(e310[0], zero);
    EXPECT_TRUE(linhas(arquivo, "E311").empty());
    EXPECT_TRUE(linhas(arquivo, "E316").empty());
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

INSTANTIATE_TEST_SUITE_P(Leiautes, SemDifal, ::testing::ValuesIn(efd010test::leiautes()),
                         [](const ::testing::TestParamInfo<efd010test::Leiaute>& i) {
                             return std::string("COD_VER_") + i.param.codVer;
                         });

// A state whose rate difference owes and whose poverty fund carries a credit: GO's sales give 8,00 of
// DIFAL and 3,00 of fund, and the clerk credits 8,00 to the fund's row. The 2016 file has one balance
// of both, so the run nets the state's rows in 2016: the DIFAL row pays the 3,00 left and the fund's
// row carries nothing; from 2017 each row keeps its own, 8,00 to pay and 5,00 carried. Each file ties
// with what the run stored and with the guide's rules.
struct CasoSaldo {
    const char* codVer;
    const char* linhas; // the state's rows as the run stored them
    std::vector<std::string> e310;
    std::vector<std::string> e316;
};
void PrintTo(const CasoSaldo& c, std::ostream* os) {
    *os << c.codVer;
}

class SaldoDoEstado : public ItensDoMes, public ::testing::WithParamInterface<CasoSaldo> {};

TEST_P(SaldoDoEstado, DifalOwesAndThePovertyFundHasACredit) {
    const CasoSaldo& c = GetParam();
    const auto& l = efd010test::de(c.codVer);
    const std::string m = l.mes;
    usaLeiaute(l.leiaute(), m + "-01");
    empresaPrincipal();
    const std::string a = std::to_string(insereApuracao());
    for (const auto& [dia, difal, fcp] : {std::tuple{"04", "5.00", "2.00"}, std::tuple{"11", "3.00", "1.00"}})
        fx.notaSaida({.uf = "GO", .emissao = m + "-" + dia})
            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .valorFcp = fcp,
                   .difalDestino = difal, .aliquotaInternaDestino = "19"});
    exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = valor_combate_pobreza_total");
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER'), (3, '003', 'DIFAL')");
    apuraEFecha(a, m, [&] {
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao,"
             " efd_gia) VALUES (62, 'OUTROS CREDITOS FCP', 'C', 0, 0, 1)");
        exec("INSERT INTO norda_fis.apuracao_difal_item (id_apuracao_difal_item, id_apuracao_difal, id_historico_icms,"
             " codigo_ajuste, valor) SELECT 901, d.id_apuracao_difal, 62, 'GO221001', 8.00"
             " FROM norda_fis.apuracao_difal d WHERE d.id_apuracao_icms = " + a + " AND d.origem = 'F'");
    });
    EXPECT_EQ(value("SELECT string_agg(uf || origem || ' ' || saldo_devedor || ' ' || imposto_recolher || ' ' ||"
                    " saldo_credor_transportar, ' ' ORDER BY origem) FROM norda_fis.apuracao_difal"
                    " WHERE id_apuracao_icms = " + a),
              c.linhas);
    const std::string arquivo = gera(std::stoi(a));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    EXPECT_EQ(linhas(arquivo, "E310"), Linhas{c.e310});
    std::vector<std::string> guias;
    for (const auto& g : linhas(arquivo, "E316")) guias.push_back(g.at(2));
    EXPECT_EQ(guias, c.e316);
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

INSTANTIATE_TEST_SUITE_P(
    Leiautes, SaldoDoEstado,
    ::testing::Values(
        CasoSaldo{"010", "GOD 3.00 3.00 0.00 GOF 0.00 0.00 0.00",
                  {"E310", "1", z, "8,00", z, "3,00", z, z, "8,00", "3,00", z, "3,00", z, z}, {"3,00"}},
        CasoSaldo{"011", "GOD 8.00 8.00 0.00 GOF 0.00 0.00 5.00",
                  {"E310", "1", z, "8,00", z, z, z, "8,00", z, "8,00", z, z, z, "3,00", z, z, "8,00", z, z, z, "5,00", z},
                  {"8,00"}}),
    [](const ::testing::TestParamInfo<CasoSaldo>& i) { return std::string("COD_VER_") + i.param.codVer; });

// A purchase's rate difference with a special-debit code is paid by E116 exactly where the file's C197
// or D197 line books it as ICMS, in every layout from 2016 to 2024: a note without a book observation
// has no C195 and so no C197, and one booked as other values (where the company counts it so, from
// 2020 on; always in 2019) is no special debit; 2016 has no C197, and D197 comes in 2020. The company
// asks for the E116 line of its rate differences (which 2023 and 2024 read).
struct CasoDifal {
    const char* nome;
    bool observacao;
    const char* consideraComo; // the company's cons_dif_aliquota_c197 and _d197
    const char* modelo;        // "57": a CT-e (D100, D197)
    std::set<std::string> pagam; // the COD_VERs whose E116 pays it
};
void PrintTo(const CasoDifal& c, std::ostream* os) {
    *os << c.nome;
}

struct LeiauteDoMes {
    const char* codVer;
    const efd::Layout& (*leiaute)();
    const char* mes;
};
void PrintTo(const LeiauteDoMes& l, std::ostream* os) {
    *os << l.codVer;
}

const LeiauteDoMes kLeiautesDoDifal[] = {
    {"010", efd218::Leiaute218, "2016-03"}, {"011", efd219::Leiaute219, "2017-03"},
    {"012", efd221::Leiaute221, "2018-03"}, {"013", efd301::Leiaute301, "2019-03"},
    {"014", efd303::Leiaute303, "2020-03"}, {"015", efd306::Leiaute306, "2021-12"},
    {"016", efd308::Leiaute308, "2022-03"}, {"017", efd312::Leiaute312, "2023-03"},
    {"018", efd316::Leiaute316, "2024-03"}};

const CasoDifal kCasosDifal[] = {
    {"ObservedAsIcms", true, "I", "55", {"011", "012", "014", "015", "016", "017", "018"}},
    {"WithoutObservation", false, "I", "55", {}},
    {"ObservedAsOtherValues", true, "O", "55", {"011", "012"}},
    {"TransportDocumentAsIcms", true, "I", "57", {"014", "015", "016", "017", "018"}},
    {"TransportDocumentAsOtherValues", true, "O", "57", {}},
};

class DifalDoE116 : public efdtest::Mes316Test,
                    public ::testing::WithParamInterface<std::tuple<LeiauteDoMes, CasoDifal>> {
protected:
    DifalDoE116()
        : Mes316Test("efd010_difal_e116_",
                     ", norda_fis.historico_icms, norda_fis.tabela_obrigacao_icms, norda_mat.categoria_nota_entrada",
                     {"norda_fis.sq_observacao_livro"}) {}
};

TEST_P(DifalDoE116, PaidAsTheFileBooksIt) {
    const auto& [l, c] = GetParam();
    const std::string m = l.mes;
    usaLeiaute(l.leiaute(), m + "-01");
    empresaPrincipal();
    exec(std::string("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, gerar_registro_d197 = 1,"
                     " gera_registro_e116_difal = 1, cons_dif_aliquota_c197 = '") + c.consideraComo +
         "', cons_dif_aliquota_d197 = '" + c.consideraComo + "'");
    const int id = insereApuracao();
    exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1 WHERE id_apuracao_icms = " + std::to_string(id));
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
         " codigo_ajuste_dif_aliquota) VALUES (502, 'USO E CONSUMO', 'MS70000001')");
    auto nota = fx.notaEntrada({.uf = "SP", .modelo = c.modelo, .emissao = m + "-09"});
    if (c.observacao) nota.observacao("MATERIAL DE USO E CONSUMO");
    nota.item({.quantidade = "1", .valorUnitario = "500.00", .cfop = "2556", .valorDiferencial = "25.55"});
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 502 WHERE id_nota_fiscal = " +
         std::to_string(nota.id()));

    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    // What the C197 and D197 lines book as the rate difference's special debit, and what E116 pays of it.
    const auto centavos = [](std::string v) {
        for (auto& ch : v)
            if (ch == ',') ch = '.';
        return v.empty() ? 0L : std::lround(std::stod(v) * 100);
    };
    long booked = 0, paid = 0;
    for (const char* reg : {"C197", "D197"})
        for (const auto& a : linhas(arquivo, reg))
            if (a.at(1) == "MS70000001") booked += centavos(a.at(6));
    for (const auto& e : linhas(arquivo, "E116"))
        if (e.at(8) == "Diferencial de Aliquota") paid += centavos(e.at(2));
    EXPECT_EQ(paid, booked);
    EXPECT_EQ(paid, c.pagam.count(l.codVer) ? 2555 : 0);
    // ΣE116 against E110's amount to pay and special debits.
    std::vector<efdtest::RegraBlocoE> e116;
    for (const auto& r : efdtest::RegrasBlocoE(arquivo))
        if (r.regra.rfind("E116", 0) == 0) e116.push_back(r);
    ASSERT_EQ(e116.size(), 1u);
    EXPECT_TRUE(efdtest::TodasIguais(e116)) << efdtest::TabelaRegras(e116);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DifalDoE116, ::testing::Combine(::testing::ValuesIn(kLeiautesDoDifal), ::testing::ValuesIn(kCasosDifal)),
    [](const ::testing::TestParamInfo<std::tuple<LeiauteDoMes, CasoDifal>>& i) {
        return std::string(std::get<1>(i.param).nome) + "_COD_VER_" + std::get<0>(i.param).codVer;
    });

} // namespace
