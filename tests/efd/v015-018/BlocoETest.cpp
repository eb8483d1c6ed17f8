// Block E of the 3.1.6 file: the cases of the assessments' records, each on a small month of its own
// (the whole month of blocks D and E is the block D golden file).
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/RegrasBlocoE.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class BlocoETest : public efdtest::Mes316Test {
protected:
    BlocoETest() : Mes316Test("efd316_blocoe_", ", norda_fis.historico_icms, norda_fis.tabela_obrigacao_icms") {}

    // Company 1 in `uf` and its assessment of March 2024.
    int apuracaoEm(const std::string& uf) {
        fx.empresa({.codigo = 1, .uf = uf, .razaoSocial = "LATICINIOS SERRA AZUL LTDA", .cnpj = "47391258000120"});
        return insereApuracao();
    }

    // An adjustment item of the assessment with a history of its own.
    void item(int apuracao, int id, const std::string& codigo, const std::string& valor, char tipoHistorico,
              const std::string& origem = "M", int automatico = 0, const std::string& tipoAjuste = "",
              int estorno = 0, int extra = 0, int efdGia = 1, const std::string& observacao = "") {
        const std::string h = std::to_string(id);
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
             " VALUES (" + h + ", 'HISTORICO " + h + "', '" + tipoHistorico + "', " + std::to_string(estorno) + ", " +
             std::to_string(extra) + ", " + std::to_string(efdGia) + ")");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " codigo_ajuste, valor, observacao, origem, automatico, tipo_ajuste) VALUES (" + h + ", " +
             std::to_string(apuracao) + ", " + h + ", '" + codigo + "', " + valor + ", " +
             (observacao.empty() ? "NULL" : "'" + observacao + "'") + ", '" + origem + "', " +
             std::to_string(automatico) + ", " + (tipoAjuste.empty() ? "NULL" : "'" + tipoAjuste + "'") + ")");
    }

    // The lines of block E, REG first.
    static Linhas blocoE(const std::string& arquivo) {
        Linhas out;
        for (const auto& l : efdtest::Linhas(arquivo))
            if (!l.empty() && l[0].size() == 4 && l[0][0] == 'E') out.push_back(l);
        return out;
    }
    static std::vector<std::string> registros(const Linhas& ls) {
        std::vector<std::string> out;
        for (const auto& l : ls) out.push_back(l[0]);
        return out;
    }
};

// A month split in two halves keeps its whole-month ICMS-ST, DIFAL and FUNDERSUL, per state the same
// as the month alone; block E lists each half's guide of a state once, as a line of its own, and the
// month's own guide the rest (none here: the halves pay it all), so the lines add up to E210 and E310.
TEST_F(BlocoETest, AMonthSplitInHalvesKeepsItsWholeMonthAndListsEachGuideOnce) {
    const int id = apuracaoEm("MS");
    const std::string mes = std::to_string(id);
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
         " VALUES (16, 'FUNDERSUL', 'D', 0, 1, 1)");
    exec("DELETE FROM norda_fis.parametro_livros_cfop_fundersul");
    exec("DELETE FROM norda_fis.parametro_livros");
    exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_fundersul, id_historico_fundersul)"
         " VALUES (1, 0.5, 16)");
    exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (1, 5101)");
    // In each half: a sale within the state (FUNDERSUL 0.5% of 1000), one with ST to SP (66) and one
    // to a consumer in GO with DIFAL (5).
    for (const char* dia : {"2024-03-04", "2024-03-20"}) {
        fx.notaSaida({.emissao = dia}).item({.quantidade = "10", .valorUnitario = "100.00"});
        fx.notaSaida({.uf = "SP", .emissao = dia})
            .item({.quantidade = "10", .valorUnitario = "50.00", .cfop = "6401", .cst = "010", .baseSt = "700",
                   .aliquotaSt = "18"});
        fx.notaSaida({.uf = "GO", .emissao = dia})
            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .difalDestino = "5.00",
                   .aliquotaInternaDestino = "19"});
    }
    // The run's steps of an assessment (a partial runs no FUNDERSUL), and what its closing stores: the
    // amount to pay of each state row, and the guide's payment data, due ten days after its period.
    auto apura = [&](const std::string& a, bool mesInteiro) {
        exec("SELECT pkg_apuracao_icms_st.apurar_icms_st(" + a + ")");
        exec("SELECT pkg_apuracao_difal.apurar_difal(" + a + ")");
        if (mesInteiro)
            exec("SELECT pkg_apuracao_icms.apurar_fundersul(1, DATE '2024-03-01', DATE '2024-03-31', " + a + ", 0, 1)");
        const std::string vencimento = "(SELECT x.data_final + 10 FROM norda_fis.apuracao_icms x WHERE "
                                       "x.id_apuracao_icms = " + a + ")";
        exec("UPDATE norda_fis.apuracao_icms_st SET imposto_recolher = valor_saida, id_tabela_obrigacao_icms = 1,"
             " codigo_receita_efd = '100099', data_vencimento_recolher = " + vencimento + " WHERE id_apuracao_icms = " + a);
        exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '100102',"
             " data_vencimento_recolher = " + vencimento + " WHERE id_apuracao_icms = " + a);
    };
    auto figuras = [&](const std::string& a) {
        return value("SELECT concat_ws(' / ', (SELECT string_agg(uf || ' ' || valor_saida || ' ' || imposto_recolher, ' ')"
                     " FROM norda_fis.apuracao_icms_st WHERE id_apuracao_icms = " + a + "),"
                     " (SELECT string_agg(uf || origem || ' ' || valor_saida_difal || ' ' || imposto_recolher, ' ')"
                     " FROM norda_fis.apuracao_difal WHERE id_apuracao_icms = " + a + "),"
                     " (SELECT string_agg(valor::text, ' ') FROM norda_fis.apuracao_icms_item"
                     " WHERE id_apuracao_icms = " + a + " AND origem = 'U'))");
    };
    auto guias = [](const Linhas& ls) {
        std::vector<std::string> out;
        for (const auto& l : ls) out.push_back(l.at(2) + " " + l.at(3));
        return out;
    };

    apura(mes, true);
    EXPECT_EQ(figuras(mes), "SP 132.00 132.00 / GOD 10.00 10.00 / 10.00");
    std::string arquivo = gera(id);
    EXPECT_EQ(guias(linhas(arquivo, "E250")), (std::vector<std::string>{"132,00 10042024"}));
    EXPECT_EQ(guias(linhas(arquivo, "E316")), (std::vector<std::string>{"10,00 10042024"}));

    // The same documents in two halves, each assessed on its own days before the month.
    std::string metades[2];
    const char* periodos[2][2] = {{"2024-03-01", "2024-03-15"}, {"2024-03-16", "2024-03-31"}};
    for (int k = 0; k < 2; ++k) {
        metades[k] = value("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial,"
                           " data_final) VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', DATE '" +
                           std::string(periodos[k][0]) + "', DATE '" + periodos[k][1] + "') RETURNING id_apuracao_icms");
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms (id_apuracao_icms_principal, id_apuracao_icms_parcial)"
             " VALUES (" + mes + ", " + metades[k] + ")");
        apura(metades[k], false);
        EXPECT_EQ(figuras(metades[k]), "SP 66.00 66.00 / GOD 5.00 5.00") << k;
    }
    apura(mes, true);
    EXPECT_EQ(figuras(mes), "SP 132.00 132.00 / GOD 10.00 10.00 / 10.00");
    arquivo = gera(id);
    // Each half's guide once, with its own due date; the month's own guide has nothing left.
    const Linhas e250 = linhas(arquivo, "E250");
    EXPECT_EQ(guias(e250), (std::vector<std::string>{"66,00 25032024", "66,00 10042024"}));
    EXPECT_EQ(linhas(arquivo, "E210").at(0).at(12), "132,00");
    EXPECT_EQ(linhas(arquivo, "E210").at(0).at(14), "0,00");
    EXPECT_EQ(guias(linhas(arquivo, "E316")), (std::vector<std::string>{"5,00 25032024", "5,00 10042024"}));
    const auto e310 = linhas(arquivo, "E310");
    ASSERT_EQ(e310.size(), 1u);
    EXPECT_EQ(e310[0].at(9), "10,00");
    EXPECT_EQ(e310[0].at(19), "0,00");

    // A half that pays less leaves the month's own guide the rest.
    exec("UPDATE norda_fis.apuracao_icms_st SET imposto_recolher = 50 WHERE id_apuracao_icms = " + metades[1]);
    arquivo = gera(id);
    EXPECT_EQ(guias(linhas(arquivo, "E250")),
              (std::vector<std::string>{"66,00 25032024", "50,00 10042024", "16,00 10042024"}));
}

// An assessment without items: E110 and the one obligation of the tax to pay, no adjustment lines;
// with no DIFAL rows and no registration elsewhere, the company's own state with a zero E310; no
// substitution states.
TEST_F(BlocoETest, AnAssessmentWithoutItems) {
    const int id = apuracaoEm("MS");
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    exec("UPDATE norda_fis.apuracao_icms SET valor_saida = 100, saldo_devedor = 100, imposto_recolher = 100,"
         " data_vencimento_recolher = '2024-04-10', codigo_receita_efd = '000', id_tabela_obrigacao_icms = 1");
    const std::string arquivo = gera(id);
    const Linhas e = blocoE(arquivo);
    EXPECT_EQ(registros(e), (std::vector<std::string>{"E001", "E100", "E110", "E116", "E300", "E310", "E500", "E520",
                                                       "E990"}));
    EXPECT_EQ(linhas(arquivo, "E116"),
              (Linhas{{"E116", "000", "100,00", "10042024", "000", "", "", "", "", "032024"}}));
    EXPECT_EQ(linhas(arquivo, "E300"), (Linhas{{"E300", "MS", "01032024", "31032024"}}));
    const auto e310 = linhas(arquivo, "E310").at(0);
    EXPECT_EQ(e310[1], "0");
    for (std::size_t i = 2; i < e310.size(); ++i)
        EXPECT_TRUE(e310[i] == "0,00" || ((i == 11 || i == 21) && e310[i] == "0")) << i << ": " << e310[i];
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// A registration as substitute in another state without DIFAL rows adds that state with a zero E310
// beside the company's own.
TEST_F(BlocoETest, ARegistrationElsewhereAddsItsStateWithAZeroLine) {
    const int id = apuracaoEm("MS");
    exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
         " VALUES (1, 'PR', '9023456781')"
         " ON CONFLICT DO NOTHING");
    fx.notaSaida({.uf = "PR", .emissao = "2024-03-21"}).item({.baseSt = "300.00", .aliquotaSt = "19"});
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "E300"),
              (Linhas{{"E300", "MS", "01032024", "31032024"}, {"E300", "PR", "01032024", "31032024"}}));
    for (const auto& l : linhas(arquivo, "E310")) EXPECT_EQ(l[1], "0");
}

// An assessment whose activity is not industrial (ind_ativ 1) has no IPI lines and no counts for them.
TEST_F(BlocoETest, ANonIndustrialAssessmentHasNoIpiLines) {
    const int id = apuracaoEm("MS");
    exec("UPDATE norda_fis.apuracao_icms SET atividade_preponderante = 1");
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, valor_saida) VALUES (" +
         std::to_string(id) + ", 1, 50)");
    fx.notaEntrada({.emissao = "2024-03-13"}).item({.aliquotaIpi = "10"});
    const std::string arquivo = gera(id);
    for (const auto& l : efdtest::Linhas(arquivo)) {
        ASSERT_FALSE(l.empty());
        for (const char* r : {"E500", "E510", "E520", "E530"}) {
            EXPECT_NE(l[0], r);
            if (l[0] == "9900") {
                EXPECT_NE(l[1], r);
            }
        }
    }
}

// A month with a partial assessment and IPI items of every kind: E530 lists the month's and the
// partial's items, debits (a debit, a reversed credit) with "0" and credits (a credit, a reversed
// debit) with "1", and E520's other debits and credits are their sums, as the layout checks.
TEST_F(BlocoETest, TheIpiAdjustmentsAddUpToTheirAssessmentLine) {
    const int id = apuracaoEm("MS");
    const std::string a = std::to_string(id);
    exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, codigo_ajuste, tipo, estorno) VALUES"
         " (9161, 'OUTROS CREDITOS', '099', 'C', 0), (9162, 'OUTROS DEBITOS', '199', 'D', NULL),"
         " (9163, 'ESTORNO DE CREDITO', '101', 'C', 1), (9164, 'ESTORNO DE DEBITO', '001', 'D', 1),"
         " (9165, 'DEDUCAO', '199', 'E', 0)");
    const std::string parcial = parcialDe(a);
    // Debits 40 + 7 + 2, credits 100 + 20 + 1,25 + 5 + 4,50 and 10 carried: 91,75 to carry on.
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, valor_saida, valor_entrada,"
         " saldo_credor_periodo_anterior, saldo_credor_transportar, imposto_recolher) VALUES"
         " (" + a + ", 1, 40, 100, 10, 91.75, 0), (" + parcial + ", 1, 0, 0, 0, 0, 0)");
    exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor,"
         " codigo_ajuste, observacao) VALUES"
         " (1, " + a + ", 9161, 20, NULL, 'Credito do mes'), (2, " + a + ", 9162, 7, NULL, 'Debito do mes'),"
         " (3, " + a + ", 9163, 2, NULL, 'Credito estornado'), (4, " + a + ", 9164, 1.25, NULL, 'Debito estornado'),"
         " (5, " + a + ", 9165, 3, NULL, 'Deducao'), (6, " + parcial + ", 9161, 5, '010', 'Credito da quinzena'),"
         " (7, " + parcial + ", 9161, 4.5, NULL, 'Outro credito da quinzena')");
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "E520"), (Linhas{{"E520", "10,00", "40,00", "100,00", "9,00", "30,75", "91,75", "0,00"}}));
    EXPECT_EQ(linhas(arquivo, "E530"), (Linhas{{"E530", "1", "20,00", "099", "9", "", "Credito do mes"},
                                               {"E530", "0", "7,00", "199", "9", "", "Debito do mes"},
                                               {"E530", "0", "2,00", "101", "9", "", "Credito estornado"},
                                               {"E530", "1", "1,25", "001", "9", "", "Debito estornado"},
                                               {"E530", "1", "5,00", "010", "9", "", "Credito da quinzena"},
                                               {"E530", "1", "4,50", "099", "9", "", "Outro credito da quinzena"}}));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// The fund items: in E111 for a company of MS, paid by E116 (due on the 5th of the next month with
// the default codes, or the company's); in E115 for one of MT (one of the fourteen states), which
// E116 does not pay: E115's values are information beside the assessment, and E116 pays what E110's
// VL_ICMS_RECOLHER and DEB_ESP carry.
TEST_F(BlocoETest, FundItemsByTheCompanysState) {
    const int id = apuracaoEm("MS");
    item(id, 1, "MT050001", "35.40", 'D', "F", 0, "", 0, 0, 1, "  FEEF DE MARCO ");
    const Linhas feef = {{"E116", "090", "35,40", "05042024", "9800", "", "", "",
                          "Fundo Estadual de Equil\xED" "brio Fiscal de Mato Grosso - FEEF/MT", "032024"}};
    for (const auto& [uf, e111, e115] : {std::tuple{"MS", 1u, 0u}, std::tuple{"MT", 0u, 1u}}) {
        exec(std::string("UPDATE norda_fis.empresa SET uf = '") + uf + "'");
        const std::string arquivo = gera(id);
        EXPECT_EQ(linhas(arquivo, "E111").size(), e111) << uf;
        EXPECT_EQ(linhas(arquivo, "E115").size(), e115) << uf;
        const auto l = linhas(arquivo, e111 ? "E111" : "E115").at(0);
        EXPECT_EQ(l[1], "MT050001");
        EXPECT_EQ(l[e111 ? 2 : 3], "FEEF DE MARCO");
        EXPECT_EQ(linhas(arquivo, "E116"), e111 ? feef : Linhas{}) << uf;
        EXPECT_EQ(linhas(arquivo, "E110").at(0).at(14), e111 ? "35,40" : "0,00") << uf; // DEB_ESP
    }
    exec("UPDATE norda_fis.empresa SET uf = 'MS'");
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (7, '006', 'FEEF')");
    exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, id_tabela_obrigacao_feef, codigo_receita_feef)"
         " VALUES (1, 7, '2917')");
    const auto e116 = linhas(gera(id), "E116").at(0);
    EXPECT_EQ(e116[1], "006");
    EXPECT_EQ(e116[4], "2917");
}

// E116 pays the fund items E111 lists and no other: beside a FEEF debit and a FUNDERSUL item, a reversed
// FEEF debit, a FEEF credit and a reversed FUNDERSUL item are in no E111 line (nor in E115, which takes
// no reversal), so not in E110's DEB_ESP, and no E116 line pays them; in MT none is paid. E116 then
// sums to VL_ICMS_RECOLHER plus DEB_ESP in both states.
TEST_F(BlocoETest, TheFundItemsE111LeavesOutAreNotPaid) {
    const int id = apuracaoEm("MS");
    item(id, 1, "MT050001", "35.40", 'D', "F");
    item(id, 2, "MT050002", "10.00", 'D', "F", 0, "", 1);
    item(id, 3, "MT050003", "3.00", 'C', "F");
    item(id, 4, "MS050001", "5.00", 'D', "U");
    item(id, 5, "MS050002", "4.00", 'D', "U", 0, "", 1);
    for (const auto& [uf, pagos, debEsp] : {std::tuple{"MS", std::vector<std::string>{"35,40", "5,00"}, "40,40"},
                                            std::tuple{"MT", std::vector<std::string>{}, "0,00"}}) {
        exec(std::string("UPDATE norda_fis.empresa SET uf = '") + uf + "'");
        const std::string arquivo = gera(id);
        std::vector<std::string> vlOr;
        for (const auto& l : linhas(arquivo, "E116")) vlOr.push_back(l.at(2));
        EXPECT_EQ(vlOr, pagos) << uf;
        EXPECT_EQ(linhas(arquivo, "E110").at(0).at(14), debEsp) << uf;
        for (const auto& r : efdtest::RegrasBlocoE(arquivo))
            if (r.regra.rfind("E116", 0) == 0) {
                EXPECT_TRUE(r.igual) << uf << ": " << r.noArquivo << " " << r.pelosDocumentos;
            }
    }
}

// E110's adjustment fields are the E111 lines summed by the fourth character of their code (0 other
// debits, 1 credit reversals, 2 other credits, 3 debit reversals, 4 deductions, 5 special debits: the
// fund's entry is in E111 too) and the document adjustments by the third character of the C197
// lines' codes (the presumed credit of a sale, 1: VL_AJ_CREDITOS); an entry the file does not
// report counts nowhere.
TEST_F(BlocoETest, TheAdjustmentSumsOfE110) {
    const int id = apuracaoEm("MS");
    // The sale's presumed credit goes to C197, once: the assessment enters it ("Outros Créditos").
    exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1, saida_credito_registro_e110 = 1");
    item(id, 1, "MS000001", "20.00", 'D');                        // other debit: VL_TOT_AJ_DEBITOS
    item(id, 2, "MS010001", "30.00", 'C', "M", 0, "", 1);         // credit reversal: VL_ESTORNOS_CRED
    item(id, 3, "MS020001", "2.00", 'C');                         // other credit: VL_TOT_AJ_CREDITOS
    item(id, 4, "MS030001", "4.00", 'D', "M", 0, "", 1);          // debit reversal: VL_ESTORNOS_DEB
    item(id, 5, "MS040001", "7.00", 'E');                         // deduction: VL_TOT_DED
    item(id, 6, "MS050001", "5.00", 'D', "U", 0, "", 0, 1);       // FUNDERSUL: DEB_ESP
    item(id, 7, "MS000002", "160.00", 'D', "M", 0, "", 0, 0, 0);  // not reported: none
    const long nota = fx.notaSaida({.emissao = "2024-03-12"})
                          .observacao("CREDITO PRESUMIDO NAS SAIDAS INTERNAS")
                          .item({.quantidade = "10", .valorUnitario = "100.00"})
                          .id();
    exec("UPDATE norda_ven.item_saida_produto SET aliquota_credito_presumido = 7, base_credito_presumido = 1000,"
         " valor_credito_presumido = 70, cod_ajuste_credito_presumido = 'MS10000001' WHERE id_nota_fiscal = " +
         std::to_string(nota));
    const std::string arquivo = gera(id);
    ASSERT_EQ(linhas(arquivo, "C197").size(), 1u);
    const auto e110 = linhas(arquivo, "E110").at(0);
    EXPECT_EQ(e110[2], "0,00");
    EXPECT_EQ(e110[3], "20,00");
    EXPECT_EQ(e110[4], "30,00");
    EXPECT_EQ(e110[6], "70,00");
    EXPECT_EQ(e110[7], "2,00");
    EXPECT_EQ(e110[8], "4,00");
    EXPECT_EQ(e110[11], "7,00");
    EXPECT_EQ(e110[14], "5,00");
    EXPECT_EQ(linhas(arquivo, "E111").size(), 6u);
}

// The rate differences of the incoming notes with a special-debit code: E110's DEB_ESP (switch I), as
// the note's C197 line carries it, and an E116 due on the 10th with the default codes, whether or not
// the company asked for the rate differences' obligation: E116 pays VL_ICMS_RECOLHER plus DEB_ESP.
TEST_F(BlocoETest, TheRateDifferenceOfThePurchasesToPay) {
    const int id = apuracaoEm("MS");
    fx.notaEntrada({.uf = "SP", .emissao = "2024-03-08"})
        .observacao("MATERIAL DE USO E CONSUMO")
        .item({.quantidade = "1", .valorUnitario = "500.00", .valorDiferencial = "25.55", .codAjusteDifal = "MS70000001"});
    fx.notaEntrada({.uf = "SP", .emissao = "2024-03-09", .situacao = testsupport::Situacao::Cancelada})
        .item({.quantidade = "1", .valorUnitario = "500.00", .valorDiferencial = "25.00", .codAjusteDifal = "MS70000001"});
    for (const char* pede : {"1", "0"}) {
        exec(std::string("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I',"
                         " gera_registro_e116_difal = ") + pede);
        const std::string arquivo = gera(id);
        EXPECT_EQ(linhas(arquivo, "E110").at(0)[14], "25,55") << pede;
        EXPECT_EQ(linhas(arquivo, "E116"),
                  (Linhas{{"E116", "090", "25,55", "10042024", "1141", "", "", "", "Diferencial de Aliquota", "032024"}}))
            << pede;
        for (const auto& r : efdtest::RegrasBlocoE(arquivo))
            if (r.regra.rfind("E116", 0) == 0) {
                EXPECT_TRUE(r.igual) << pede << ": " << r.noArquivo << " " << r.pelosDocumentos;
            }
    }
}

// E113's participant, sub-series and item stay blank by the document's model; block 0 declares the
// participant and the item it does write.
TEST_F(BlocoETest, TheDocumentsOfAnAdjustment) {
    const int id = apuracaoEm("MS");
    item(id, 1, "MS000001", "30.00", 'D');
    const long fornecedor = fx.entidade({.uf = "GO", .nome = "DISTRIBUIDORA CERRADO LTDA"});
    const long consumidor = fx.entidade({.uf = "MS", .nome = "CONSUMIDOR DO CUPOM"});
    const std::string produto = fx.produto({.descricao = "OLEO DIESEL S10", .unidade = "L", .ncm = "27101921"});
    int doc = 0;
    for (const auto& [modelo, entidade] :
         {std::pair{"1", fornecedor}, std::pair{"24", fornecedor}, std::pair{"29", consumidor}}) {
        const std::string d = std::to_string(++doc);
        exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item, id_entidade_emitente,"
             " numero_documento, tipo, serie, subserie, emissao, modelo) VALUES (" + d + ", 1, " +
             std::to_string(entidade) + ", 100" + d + ", 'E', '1', '2', '2024-03-1" + d + "', " + modelo + ")");
        exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material,"
             " valor_ajuste) SELECT " + d + ", " + d + ", codigo_material, 10 FROM norda_ven.produto"
             " WHERE codigo_produto = '" + produto + "'");
    }
    const std::string arquivo = gera(id);
    const std::string f = std::to_string(fornecedor);
    EXPECT_EQ(linhas(arquivo, "E113"),
              (Linhas{{"E113", f, "01", "1", "2", "1001", "11032024", produto, "10,00", ""},
                      {"E113", f, "55", "1", "", "1002", "12032024", produto, "10,00", ""},
                      {"E113", "", "65", "1", "", "1003", "13032024", produto, "10,00", ""}}));
    std::vector<std::string> participantes, itens, unidades;
    for (const auto& l : linhas(arquivo, "0150")) participantes.push_back(l[1]);
    for (const auto& l : linhas(arquivo, "0200")) itens.push_back(l[1]);
    for (const auto& l : linhas(arquivo, "0190")) unidades.push_back(l[1]);
    EXPECT_EQ(participantes, std::vector<std::string>{f});
    EXPECT_EQ(itens, std::vector<std::string>{produto});
    EXPECT_EQ(unidades, std::vector<std::string>{"L"});
}

// Block 0 declares the units of the company's own sales whose CT-e starts in Mato Grosso.
TEST_F(BlocoETest, TheUnitsOfSalesCarriedFromMatoGrosso) {
    const int id = apuracaoEm("MS");
    const std::string cabeca = fx.produto({.descricao = "BOVINO PARA ABATE", .unidade = "CB", .ncm = "01022990"});
    const long venda = fx.notaSaida({.emissao = "2024-03-05"}).item({.produto = cabeca}).id();
    exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida, id_cidade_inicio, id_cidade_fim) VALUES (1, " +
         std::to_string(venda) + ", 1, 8)");
    for (const auto& [cidade, unidades] : {std::pair{"1", std::vector<std::string>{}},
                                           std::pair{"8", std::vector<std::string>{"CB"}}}) {
        exec(std::string("UPDATE norda_fis.cte SET id_cidade_inicio = ") + cidade);
        std::vector<std::string> escritas;
        for (const auto& l : linhas(gera(id), "0190")) escritas.push_back(l[1]);
        EXPECT_EQ(escritas, unidades) << cidade;
    }
}

// The adjustments block D writes under the month's CT-es (D197) are in the balance the run assesses:
// a CAT 66 credit of each CT-e lowers it; the incoming CT-e's rate difference and the outgoing one's
// FUNDERSUL, special debits, are among the amounts outside the assessment, and each has its E116 line,
// so block E ties with the documents by the guide's rules. A CT-e without observations has no D197
// line, and the run takes nothing of it either.
TEST_F(BlocoETest, TheTransportDocumentsAdjustmentsAreAssessedAndTheirSpecialDebitsPaid) {
    const int id = apuracaoEm("MS");
    const std::string a = std::to_string(id);
    efdtest::MesDosBlocos marco(database, fx, "2024-03");
    exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I', gera_registro_e116_difal = 1");
    exec("DELETE FROM norda_fis.parametro_livros_cfop_fundersul");
    exec("DELETE FROM norda_fis.parametro_livros");
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
         " data_vencimento_recolher = '2024-04-10' WHERE id_apuracao_icms = " + a);
    const long comprado = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "7701", .emissao = "2024-03-04"})
                              .item({.quantidade = "1", .valorUnitario = "300.00", .valorDiferencial = "30.00",
                                     .codAjusteDifal = "MS70000001"})
                              .observacao("FRETE DE INSUMOS")
                              .observacao("CAT 66 DO FRETE DE ENTRADA")
                              .id();
    marco.ajustes(id, comprado, "PC", "CAT 66");
    const long emitido = fx.notaSaida({.modelo = "57", .numero = "3301", .emissao = "2024-03-06"})
                             .item({.quantidade = "1", .valorUnitario = "2000.00", .cfop = "5353", .servico = true})
                             .observacao("CAT 66 DO FRETE DE SAIDA")
                             .id();
    exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 20.00 WHERE id_nota_fiscal = " + std::to_string(emitido));
    marco.cte(emitido, "1", "2");
    marco.ajustes(id, emitido, "PC", "CAT 66");
    // No observation: no D197 line of its FUNDERSUL, nothing for the run.
    const long semObservacao = fx.notaSaida({.modelo = "57", .numero = "3302", .emissao = "2024-03-07"})
                                   .item({.quantidade = "1", .valorUnitario = "500.00", .cfop = "5353", .servico = true})
                                   .id();
    exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 7.00 WHERE id_nota_fiscal = " + std::to_string(semObservacao));
    marco.cte(semObservacao, "1", "2");
    value("SELECT demo.apura_mes(" + a + ", timestamp '2024-04-01 09:00')");
    value("SELECT demo.fecha_mes(" + a + ", timestamp '2024-04-05 16:00')");

    const std::string arquivo = gera(id);
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    const auto e110 = linhas(arquivo, "E110").at(0);
    EXPECT_EQ(e110[6], "24,00") << "the two CAT 66 credits";
    EXPECT_EQ(e110[14], "50,00") << "the rate difference and the FUNDERSUL";
    EXPECT_EQ(linhas(arquivo, "E116"),
              (Linhas{{"E116", "000", "380,00", "10042024", "310", "", "", "", "", "032024"},
                      {"E116", "090", "20,00", "10042024", "910", "", "", "", "Recolhimento da contribui\xE7\xE3" "o destinada ao FUNDERSUL", "032024"},
                      {"E116", "090", "30,00", "10042024", "1141", "", "", "", "Diferencial de Aliquota", "032024"}}));
    // The run's figures: the CT-es' ICMS less the two credits, and the two special debits outside.
    EXPECT_EQ(value("SELECT outros_credito_icms || ' ' || debitos_extra_apuracao FROM pkg_apuracao_icms.resumo_apuracao("
                    "1, '2024-03-01', '2024-03-31', " + a + ", false, NULL)"),
              "24.00 50.00");
}

// A sale booked late (COD_SIT 01, and 07 for a complementary one) is no debit of its month but a
// special one: its ICMS is E110's DEB_ESP. A late purchase is no debit, a note cancelled late (03)
// counts nothing and a sale booked in time is a debit of the month. Those late lines' ICMS, read
// alone, is the figure a pass over every line of the month gives.
TEST_F(BlocoETest, ASaleBookedLateIsASpecialDebit) {
    const int id = apuracaoEm("MS");
    const long tardia = fx.notaSaida({.emissao = "2024-03-05"}).item().id(); // 250 at 17 %: 42,50
    const long complementar = fx.notaSaida({.emissao = "2024-03-06", .finalidade = 2})
                                  .item({.quantidade = "1", .valorUnitario = "100.00"}) // 17,00
                                  .id();
    const long compra = fx.notaEntrada({.emissao = "2024-03-07"}).item().id();
    const long cancelada =
        fx.notaSaida({.emissao = "2024-03-08", .situacao = testsupport::Situacao::Cancelada}).item().id();
    fx.notaSaida({.emissao = "2024-03-09"}).item();
    exec("UPDATE norda_nfe.nota_fiscal SET escrituracao_extemporanea = 1 WHERE id_nota_fiscal IN (" +
         std::to_string(tardia) + ", " + std::to_string(complementar) + ", " + std::to_string(compra) + ", " +
         std::to_string(cancelada) + ")");
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "E110").at(0).at(14), "59,50"); // DEB_ESP
    // E116 pays it, under the assessment's obligation (000 without one), due with the assessment's tax.
    EXPECT_EQ(linhas(arquivo, "E116"), (Linhas{{"E116", "000", "59,50", "10042024", "", "", "", "",
                                                "ICMS de documentos extempor\xE2neos", "032024"}}));
    for (const auto& r : efdtest::RegrasBlocoE(arquivo))
        if (r.regra.rfind("E116", 0) == 0) {
            EXPECT_TRUE(r.igual) << r.regra << ": " << r.noArquivo << " " << r.pelosDocumentos;
        }
    for (const char* tardios : {"FALSE", "TRUE"})
        EXPECT_EQ(value(std::string("SELECT CAST(d.icms_extemporaneo AS varchar) FROM pkg_apuracao_icms.impostos_das_linhas("
                                    "'norda_fis.v_nota_item_icms', 1, TIMESTAMP '2024-03-01', TIMESTAMP '2024-03-31',"
                                    " p_so_tardios => ") + tardios + ") d"),
                  "59.50")
            << tardios;
}

// A special debit of an adjustment code is paid as another obligation of the ICMS (090), beside the
// assessment's tax: a CAT 66 adjustment of a transport document (D197) and an entry of the assessment
// (E111) whose codes are of that type. Nothing else pays them: they are no fund and no rate difference.
class DebitoEspecialTest : public BlocoETest {
protected:
    void confere(int id) {
        const std::string arquivo = gera(id);
        EXPECT_EQ(linhas(arquivo, "E110").at(0).at(14), "12,00"); // DEB_ESP
        const auto e116 = linhas(arquivo, "E116");
        ASSERT_FALSE(e116.empty());
        EXPECT_EQ(e116.back(), (std::vector<std::string>{"E116", "090", "12,00", "10042024", "", "", "", "",
                                                         "D\xE9" "bitos especiais", "032024"}));
        for (const auto& r : efdtest::RegrasBlocoE(arquivo))
            if (r.regra.rfind("E116", 0) == 0) {
                EXPECT_TRUE(r.igual) << r.regra << ": " << r.noArquivo << " " << r.pelosDocumentos;
            }
    }
};

TEST_F(DebitoEspecialTest, OfACat66AdjustmentIsPaid) {
    const int id = apuracaoEm("MS");
    efdtest::MesDosBlocos marco(database, fx, "2024-03");
    exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1");
    const long emitido = fx.notaSaida({.modelo = "57", .numero = "3301", .emissao = "2024-03-06"})
                             .item({.quantidade = "1", .valorUnitario = "2000.00", .cfop = "5353", .servico = true})
                             .observacao("CAT 66 DO FRETE DE SAIDA")
                             .id();
    marco.cte(emitido, "1", "2");
    marco.ajustes(id, emitido, "PC", "CAT 66");
    exec("UPDATE norda_nfe.nota_fiscal_ajuste SET cod_ajuste = 'MS70000009'");
    confere(id);
}

TEST_F(DebitoEspecialTest, OfAnEntryOfTheAssessmentIsPaid) {
    const int id = apuracaoEm("MS");
    item(id, 1, "MS050003", "12.00", 'D');
    confere(id);
}

} // namespace
