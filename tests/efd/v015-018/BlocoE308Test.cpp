// Block E of layout 3.0.8 (COD_VER 016), case by case on small months of December 2022: where the
// 2022 file differs from 3.1.2 (E111's branches, the FUNDEINFRA items, E116's rate differences) and
// where it keeps 3.1.2's forms (E110 from E111's lines by their trimmed code, E210's special debit).
// Each month is written both ways, through 3.0.8 and again through 3.1.2, whose lines of the same
// records are the same unless the case says how 3.1.2 writes them.
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/v015-018/CasosBlocoE.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BlocoE308Test;
using Caso = efdtest::CasoBlocoE<BlocoE308Test>;

class BlocoE308Test : public efdtest::BlocoEComOPai<BlocoE308Test> {
public:
    BlocoE308Test()
        : BlocoEComOPai("efd308_blocoe_",
                        ", norda_fis.historico_icms, norda_fis.historico_ipi, norda_fis.tabela_obrigacao_icms") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
    }

    using Mes316Test::exec;
    using Mes316Test::fx;
    using Mes316Test::insereApuracao;

    efdtest::AjustesApuracao aj{database};

    // Company 1 in `uf` and its assessment of the month.
    int apuracaoEm(const std::string& uf) {
        fx.empresa({.codigo = 1, .uf = uf, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        return insereApuracao();
    }
};

// E110 of an assessment with no figures of its own: the adjustment sums given, the rest "0,00".
std::vector<std::string> e110(const std::string& totAjDebitos, const std::string& estornosCred = "0,00",
                              const std::string& totAjCreditos = "0,00") {
    return {"E110", "0,00", "0,00", totAjDebitos, estornosCred, "0,00", "0,00", totAjCreditos, "0,00",
            "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"};
}

// A manual debit and automatic items of the kinds 3.1.2 lists by their kind.
int itensAutomaticosPorTipo(BlocoE308Test& t) {
    const int id = t.apuracaoEm("MS");
    t.aj.item(id, {.id = 1, .codigo = "MS000001", .valor = "10.00"});
    t.aj.item(id, {.id = 2, .codigo = "MS000002", .valor = "20.00", .automatico = 1, .tipoAjuste = "DI"});
    t.aj.item(id, {.id = 3, .codigo = "MS020003", .valor = "5.00", .tipoHistorico = 'C', .automatico = 1,
                   .tipoAjuste = "DA"});
    t.aj.item(id, {.id = 4, .codigo = "MS010004", .valor = "4.00", .tipoHistorico = 'C', .automatico = 1,
                   .tipoAjuste = "EG", .estorno = 1});
    return id;
}

const Caso kCasos[] = {
    // E111 has no branch for the automatic items of kinds DI, EC, RE and EP, the DIFAL items or the
    // reversals of kind EG: the manual item alone, and E110's sums follow E111's lines.
    {"AutomaticItemsOfTheListedKindsAreNotListed", itensAutomaticosPorTipo,
     {"E110", "E111"},
     {e110("10,00"), {"E111", "MS000001", "HISTORICO 1", "10,00"}},
     {e110("30,00", "4,00", "5,00"),
      {"E111", "MS000001", "HISTORICO 1", "10,00"},
      {"E111", "MS000002", "HISTORICO 2", "20,00"},
      {"E111", "MS010004", "HISTORICO 4", "4,00"},
      {"E111", "MS020003", "HISTORICO 3", "5,00"}}},

    // The returns the assessment's switches send to E111 come of any kind: a debit of kind EG is
    // listed, which 3.1.2 keeps out.
    {"TheReturnsOfAnyKindAreListed",
     [](BlocoE308Test& t) {
         const int id = t.apuracaoEm("MS");
         t.exec("UPDATE norda_fis.apuracao_icms SET devolucao_saida_e111 = 1, devolucao_saida_credito_e110 = 0");
         t.aj.item(id, {.id = 1, .codigo = "MS000006", .valor = "6.00", .automatico = 1, .tipoAjuste = "EG"});
         return id;
     },
     {"E111"},
     {{"E111", "MS000006", "HISTORICO 1", "6,00"}},
     {{}}},

    // A company of Goias, a state of E115, with two FUNDEINFRA items: E111 lists the debit as any
    // manual item, and E115 has no line of the informative one (3.1.2 the other way round).
    {"TheFundeinfraItemsAreE111s",
     [](BlocoE308Test& t) {
         const int id = t.apuracaoEm("GO");
         t.aj.item(id, {.id = 1, .codigo = "GO000011", .valor = "11.00", .origem = "I"});
         t.aj.item(id, {.id = 2, .codigo = "GO800012", .valor = "12.00", .tipoHistorico = 'T', .origem = "I"});
         return id;
     },
     {"E111", "E115"},
     {{"E111", "GO000011", "HISTORICO 1", "11,00"}},
     {{"E115", "GO800012", "12,00", "HISTORICO 2"}}},

    // The rate difference of a purchase with a special-debit code, E110's DEB_ESP, is paid by an E116
    // line whether the company asks for it or not, in 3.1.2 as in 3.0.8: E116 pays VL_ICMS_RECOLHER
    // plus DEB_ESP.
    {"TheRateDifferenceIsPaidWhateverTheCompanyAsks",
     [](BlocoE308Test& t) {
         const int id = t.apuracaoEm("MS");
         t.exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I',"
                " gera_registro_e116_difal = 0");
         t.fx.notaEntrada({.uf = "SP", .emissao = "2022-12-08"})
             .observacao("MATERIAL DE USO E CONSUMO")
             .item({.quantidade = "1", .valorUnitario = "500.00", .valorDiferencial = "25.55",
                    .codAjusteDifal = "MS70000001"});
         return id;
     },
     {"E110", "E116"},
     {{"E110", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",
       "0,00", "25,55"},
      {"E116", "090", "25,55", "10012023", "1141", "", "", "", "Diferencial de Aliquota", "122022"}}},

    // What 3.0.8 keeps of 3.1.2. A code stored with a leading blank is written trimmed and E110 takes
    // its type from that trimmed code, as E111 reads it: the sums stay those of the lines.
    {"E110TakesTheTypeOfTheTrimmedCode",
     [](BlocoE308Test& t) {
         const int id = t.apuracaoEm("MS");
         t.aj.item(id, {.id = 1, .codigo = " MS020001", .valor = "8.00", .tipoHistorico = 'C'});
         return id;
     },
     {"E110", "E111"},
     {e110("0,00", "0,00", "8,00"), {"E111", "MS020001", "HISTORICO 1", "8,00"}}},

    // E210's DEB_ESP_ST is "0,00" and E250 pays the tax to pay alone, as in 3.1.2.
    {"TheExtraAssessmentStIsNeitherSpecialDebitNorPaid",
     [](BlocoE308Test& t) {
         const int id = t.apuracaoEm("MS");
         t.aj.obrigacaoIcms();
         t.aj.st(id, {.id = 1, .uf = "SP", .retencao = "132", .aRecolher = "132", .extraApuracao = "15",
                      .vencimento = "2023-01-10"});
         return id;
     },
     {"E210", "E250"},
     {{"E210", "1", "0,00", "0,00", "0,00", "0,00", "0,00", "132,00", "0,00", "0,00", "0,00", "0,00", "132,00",
       "0,00", "0,00"},
      {"E250", "000", "132,00", "10012023", "100099", "", "", "", "", "122022"}}},
};

TEST_P(BlocoE308Test, WritesTheCase) {
    escreveOCaso("016", efd312::Leiaute312());
}

INSTANTIATE_TEST_SUITE_P(Casos, BlocoE308Test, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace
