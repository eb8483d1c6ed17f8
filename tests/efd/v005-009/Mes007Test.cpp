// The 2013 layout (COD_VER 007): the fixture month of the 2015 layout in March 2013, with what the
// 2013 file writes otherwise, whole against its golden copy, written both ways, and through the 2014
// layout, whose lines differ where the two layouts do.
#include "tests/efd/v005-009/Mes009Test.h"

#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

std::string kAbertura(const char* codVer) {
    return std::string("0000|") + codVer +
           "|0|01032013|31032013|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|283746157|5002704|||A|1|";
}

class Mes007 : public efd009test::Mes009Test {
protected:
    Mes007() : Mes009Test("efd007_mes_") {}
    void SetUp() override {
        Mes009Test::SetUp();
        usaLeiaute(efd211::Leiaute211(), "2013-03-01");
    }

    // March 2013, of the 2015 month and what the 2013 file shows otherwise: a company of another
    // activity than industry (IND_ATIV 1) with its IPI assessment; a credit the clerk typed that
    // leaves no ICMS to pay; a reversed deduction.
    int mes2013() {
        return mes("2013-03", [this](int id) {
            exec("UPDATE norda_fis.apuracao_icms SET atividade_preponderante = 1 WHERE id_apuracao_icms = " +
                 std::to_string(id));
            aj.item(id, {.id = 903, .codigo = "MS020020", .valor = "5000.00", .tipoHistorico = 'C'});
            aj.item(id, {.id = 904, .codigo = "MS040010", .valor = "3.00", .tipoHistorico = 'E', .estorno = 1});
        });
    }
};

TEST_F(Mes007, TheMonthWholeAndThroughItsParent) {
    // Both files pass the block-9 check and their COD_VER's published field counts; the 2013 file
    // declares in block 0 every participant, unit, item, information and observation it names.
    const int id = mes2013();
    const auto [deste, doPai] = geraTambemPor(id, efd213::Leiaute213());
    EXPECT_EQ(efdtest::NaoDeclarados(deste), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(deste, "efd/v005-009/golden/EFD-211.txt"));
    // Each note's C190 lines and its C100's goods add the values its item lines write; block E's
    // amounts have their two decimals.
    EXPECT_EQ(efdtest::FalhasTotais(deste, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
    EXPECT_EQ(efdtest::ValoresSemDuasCasas(deste), std::vector<std::string>{});
    EXPECT_EQ(linhas(deste, "0000")[0][1], "007");
    // Block E ties with the documents by every rule of the guide: E111 lists the items of the kinds
    // the assessment counts, each under its kind's code; the reversed deduction, which the run counts
    // in none of its figures and the table of codes has no kind for, is not among them.
    EXPECT_EQ(efd009test::Repetidos(deste, "0460"), Textos{});
    const auto regras = efdtest::RegrasBlocoE(deste);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    // The lines that differ are the two layouts' differences: COD_VER; the NFC-e as an NF-e with its
    // amounts (neither file voids an NFC-e number); E111 coded by the company's state and the history's kind,
    // without the reversed deduction (so E110 takes no deduction of it, as the run takes none); E116
    // with nothing to pay. Neither writes the IPI assessment of a company that is no industry (IND_ATIV 1),
    // as the guide's 0000 admits no E500 beside it.
    const std::string nfce = "C100|1|0||55|00|2|1016|50130347391258000120650020000010161080457172|07032013|07032013|"
                             "250,00|0|0,00|0,00|250,00|9|0,00|0,00|0,00|";
    EXPECT_EQ(efdtest::SoEm(deste, doPai),
              (Textos{kAbertura("007"), nfce + "250,00|42,50|0,00|0,00|0,00|4,13|19,00|0,00|0,00|",
                      "E110|924,85|0,00|40,00|0,00|546,05|0,00|5015,00|0,00|0,00|0,00|0,00|0,00|4596,20|0,00|",
                      "E111|MS009999|HISTORICO 901|40,00|", "E111|MS029999|HISTORICO 902|15,00|",
                      "E111|MS029999|HISTORICO 903|5000,00|",
                      "E116|000|0,00|10042013|310|||||032013|"}));
    EXPECT_EQ(efdtest::SoEm(doPai, deste),
              (Textos{kAbertura("008"),
                      "C100|1|0||65|00|2|1016|50130347391258000120650020000010161080457172|07032013|07032013|250,00|0|"
                      "0,00|0,00|250,00|9|0,00|0,00|0,00|250,00|42,50||||||||",
                      "E110|924,85|0,00|40,00|0,00|546,05|0,00|5015,00|0,00|0,00|0,00|3,00|0,00|4596,20|0,00|",
                      "E111|MS000010|HISTORICO 901|40,00|", "E111|MS020010|HISTORICO 902|15,00|",
                      "E111|MS020020|HISTORICO 903|5000,00|", "E111|MS040010|HISTORICO 904|3,00|"}));
    // 0015 lists the company's own registrations as a substitute, no participant's.
    EXPECT_EQ(linhas(deste, "0015"), (std::vector<Textos>{{"0015", "SP", "135792465469"}}));
}

} // namespace
