// Block E of layout 3.1.2 (COD_VER 017), case by case on small months of March 2023: where the 2023
// file differs from 3.1.6 (the extra-assessment ST), and where it writes the 3.1.6 forms (the
// adjustments' process and documents under their own E111 line, E510 per document, E530 with debits
// and credits). Each month is written both ways, through 3.1.2 and again through 3.1.6, whose lines
// of the same records are the same unless the case says how 3.1.6 writes them.
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/v015-018/CasosBlocoE.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BlocoE312Test;
using Caso = efdtest::CasoBlocoE<BlocoE312Test>;

class BlocoE312Test : public efdtest::BlocoEComOPai<BlocoE312Test> {
public:
    BlocoE312Test()
        : BlocoEComOPai("efd312_blocoe_",
                        ", norda_fis.historico_icms, norda_fis.historico_ipi, norda_fis.tabela_obrigacao_icms") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd312::Leiaute312(), "2023-03-01");
    }

    using Mes316Test::apuracao;
    using Mes316Test::exec;
    using Mes316Test::fx;
    using Mes316Test::linhas;
    using Mes316Test::parcialDe;

    efdtest::AjustesApuracao aj{database};

    // The first field after REG of each line of a record.
    static std::vector<std::string> codigos(const std::string& arquivo, const std::string& registro) {
        std::vector<std::string> out;
        for (const auto& l : linhas(arquivo, registro)) out.push_back(l.at(1));
        return out;
    }
};

// A month of SP's substitution: 132,00 to pay and 15,00 of extra-assessment ST, due on 10 April.
int substituicaoDoMes(BlocoE312Test& t) {
    const int id = t.apuracao();
    t.aj.obrigacaoIcms();
    t.aj.st(id, {.id = 1, .uf = "SP", .retencao = "132", .aRecolher = "132", .extraApuracao = "15",
                 .vencimento = "2023-04-10"});
    return id;
}

// The line of no other movement than SP's 132,00 retained and to pay, with no special debit.
const std::vector<std::string> kE210 = {"E210", "1", "0,00", "0,00", "0,00", "0,00", "0,00", "132,00",
                                        "0,00", "0,00", "0,00", "0,00", "132,00", "0,00", "0,00"};
std::vector<std::string> e210ComDebitoEspecial(const std::string& v) {
    auto l = kE210;
    l.back() = v;
    return l;
}
std::vector<std::string> e250(const std::string& valor, const std::string& vencimento) {
    return {"E250", "000", valor, vencimento, "100099", "", "", "", "", "032023"};
}

const Caso kCasos[] = {
    // E210's DEB_ESP_ST is "0,00" and E250 pays the tax to pay alone: the extra-assessment ST is in
    // neither, so the two still agree.
    {"TheExtraAssessmentStIsNeitherSpecialDebitNorPaid", substituicaoDoMes,
     {"E200", "E210", "E250"},
     {{"E200", "SP", "01032023", "31032023"}, kE210, e250("132,00", "10042023")},
     {{"E200", "SP", "01032023", "31032023"}, e210ComDebitoEspecial("15,00"), e250("147,00", "10042023")}},

    // With a partial assessment of the first half (66,00 to pay, 5,00 extra), its guide is its tax to
    // pay and the month's guide the rest.
    {"APartialsGuidePaysItsTaxAlone",
     [](BlocoE312Test& t) {
         const int id = substituicaoDoMes(t);
         const int parcial = std::stoi(t.parcialDe(std::to_string(id)));
         t.aj.st(parcial, {.id = 2, .uf = "SP", .retencao = "66", .aRecolher = "66", .extraApuracao = "5",
                           .vencimento = "2023-03-25"});
         return id;
     },
     {"E210", "E250"},
     {kE210, e250("66,00", "25032023"), e250("66,00", "10042023")},
     {e210ComDebitoEspecial("15,00"), e250("71,00", "25032023"), e250("76,00", "10042023")}},

    // A partial that owes only extra-assessment ST has no guide of its own: the month's pays it all.
    {"APartialWithOnlyExtraAssessmentStHasNoGuide",
     [](BlocoE312Test& t) {
         const int id = substituicaoDoMes(t);
         const int parcial = std::stoi(t.parcialDe(std::to_string(id)));
         t.aj.st(parcial, {.id = 2, .uf = "SP", .extraApuracao = "5", .vencimento = "2023-03-25"});
         return id;
     },
     {"E250"},
     {e250("132,00", "10042023")},
     {e250("5,00", "25032023"), e250("142,00", "10042023")}},

    // An adjustment item stored without origin counts as a manual one: its process and its document
    // go right under its own E111 line, before the next item's. The document's participant,
    // sub-series and item are the stored ones, and block 0 declares the participant, the item and its
    // unit.
    {"AnItemWithoutOriginHasItsProcessAndDocumentUnderItsOwnLine",
     [](BlocoE312Test& t) {
         const int id = t.apuracao();
         t.aj.item(id, {.id = 1, .codigo = "MS000001", .valor = "30.00", .origem = ""});
         t.aj.item(id, {.id = 2, .codigo = "MS000002", .valor = "12.00"});
         t.aj.processo(1, 1, {.documentoArrecadacao = "GNRE1234", .numero = "0801234", .origem = "0",
                              .descricao = "AUTO DE INFRACAO", .complemento = "PARCELA 1 DE 3"});
         const long fornecedor = t.fx.entidade({.uf = "GO", .nome = "DISTRIBUIDORA CERRADO LTDA"});
         const std::string diesel = t.fx.produto({.descricao = "OLEO DIESEL S10", .unidade = "L", .ncm = "27101921"});
         t.aj.documento(1, {.id = 1, .emitente = fornecedor, .modelo = 1, .subserie = "2", .numero = "4321",
                            .emissao = "2023-03-11", .produto = diesel, .valor = "30"});
         return id;
     },
     {"E111", "E112", "E113"},
     {{"E111", "MS000001", "HISTORICO 1", "30,00"},
      {"E112", "GNRE1234", "0801234", "0", "AUTO DE INFRACAO", "PARCELA 1 DE 3"},
      {"E113", "1001", "01", "1", "2", "4321", "11032023", "P00001", "30,00", ""},
      {"E111", "MS000002", "HISTORICO 2", "12,00"}},
     {},
     [](const std::string& arquivo) {
         EXPECT_EQ(BlocoE312Test::codigos(arquivo, "0150"), std::vector<std::string>{"1001"});
         EXPECT_EQ(BlocoE312Test::codigos(arquivo, "0200"), std::vector<std::string>{"P00001"});
         EXPECT_EQ(BlocoE312Test::codigos(arquivo, "0190"), std::vector<std::string>{"L"});
     }},

    // Two sales of the same total, CFOP and IPI situation each count in VL_CONT_IPI.
    {"TwoDocumentsOfOneTotalCountTwiceInE510",
     [](BlocoE312Test& t) {
         const int id = t.apuracao();
         for (const char* dia : {"2023-03-07", "2023-03-21"})
             t.fx.notaSaida({.emissao = dia}).item({.quantidade = "10", .valorUnitario = "100.00", .aliquotaIpi = "10"});
         return id;
     },
     {"E510"},
     {{"E510", "5101", "50", "2200,00", "2000,00", "200,00"}}},

    // The month's IPI debit and a partial's IPI credit: E530 lists both, the debit with IND_AJ 0, and
    // E520's other debits and credits are their sums.
    {"E530ListsTheDebitsAndCreditsOfTheMonthAndItsPartials",
     [](BlocoE312Test& t) {
         const int id = t.apuracao();
         const int parcial = std::stoi(t.parcialDe(std::to_string(id)));
         t.aj.apuracaoIpi(id);
         t.aj.apuracaoIpi(parcial);
         t.aj.itemIpi(id, {.id = 1, .tipoHistorico = 'D', .codigoHistorico = "199", .valor = "7",
                           .observacao = "Debito do mes"});
         t.aj.itemIpi(parcial, {.id = 2, .codigoHistorico = "099", .codigo = "010", .valor = "5",
                                .observacao = "Credito da quinzena"});
         return id;
     },
     {"E520", "E530"},
     {{"E520", "0,00", "0,00", "0,00", "7,00", "5,00", "0,00", "0,00"},
      {"E530", "0", "7,00", "199", "9", "", "Debito do mes"},
      {"E530", "1", "5,00", "010", "9", "", "Credito da quinzena"}}},

    // A non-industrial assessment with nothing to pay and no adjustments, substitution or DIFAL: E001
    // still reads IND_MOV 0, E100 and E110 are written once, no E116, the company's own state with a
    // zero E310.
    {"AnEmptyAssessmentStillHasItsAssessmentLines",
     [](BlocoE312Test& t) {
         const int id = t.apuracao();
         t.exec("UPDATE norda_fis.apuracao_icms SET atividade_preponderante = 1");
         return id;
     },
     {},
     {{"E001", "0"},
      {"E100", "01032023", "31032023"},
      {"E110", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",
       "0,00", "0,00"},
      {"E300", "MS", "01032023", "31032023"},
      {"E310", "0", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",
       "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"},
      {"E990", "6"}}},
};

TEST_P(BlocoE312Test, WritesTheCase) {
    escreveOCaso("017", efd316::Leiaute316());
}

INSTANTIATE_TEST_SUITE_P(Casos, BlocoE312Test, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace
