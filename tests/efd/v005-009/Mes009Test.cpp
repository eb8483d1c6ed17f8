// The 2015 layout (COD_VER 009): the fixture month of March 2015 written through it, whole against its
// golden copy, byte for byte, written both ways, and through 2016's layout, whose lines differ where
// the two layouts do; its block E ties with its documents by the guide's rules.
#include "tests/efd/v005-009/Mes009Test.h"

#include "efd/v010-014/Leiautes.h"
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

class Mes009 : public efd009test::Mes009Test {};

std::string kAbertura(const char* codVer) {
    return std::string("0000|") + codVer +
           "|0|01032015|31032015|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|283746157|5002704|||A|0|";
}

TEST_F(Mes009, TheMonthWholeAndThroughItsParent) {
    // Both files pass the block-9 check and their COD_VER's published field counts; the 2015 file
    // declares in block 0 every participant, unit, item, information and observation it names.
    const int id = mes();
    const auto [deste, doPai] = geraTambemPor(id, efd218::Leiaute218());
    EXPECT_EQ(efdtest::NaoDeclarados(deste), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(deste, "efd/v005-009/golden/EFD-214.txt"));
    // Each note's C190 lines and its C100's goods add the values its item lines write; block E's
    // amounts have their two decimals.
    EXPECT_EQ(efdtest::FalhasTotais(deste, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
    EXPECT_EQ(efdtest::ValoresSemDuasCasas(deste), std::vector<std::string>{});
    EXPECT_EQ(linhas(deste, "0000")[0][1], "009");
    // No block K asked for: no K line and no K row in 9900.
    for (const auto& l : efdtest::Linhas(deste)) {
        ASSERT_FALSE(l.empty());
        EXPECT_NE(l[0][0], 'K') << l[0];
        if (l[0] == "9900") {
            EXPECT_NE(l.at(1)[0], 'K') << l[1];
        }
    }
    // 0460 declares each code once; no voided NFC-e number (the 2015 guide voids the NF-e's alone).
    EXPECT_EQ(efd009test::Repetidos(deste, "0460"), Textos{});
    EXPECT_EQ(efd009test::NfceInutilizadas(deste), 0u);
    const auto regras = efdtest::RegrasBlocoE(deste);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    // The 2016 layout writes the voided NFC-e number, the destination's share of the CT-e to a
    // consumer in SP (D101, and SP's group of E300, E310 and E316) and block K's opener although the
    // month has no block K.
    EXPECT_EQ(efdtest::SoEm(deste, doPai), Textos{kAbertura("009")});
    EXPECT_EQ(efdtest::SoEm(doPai, deste),
              (Textos{kAbertura("010"), "C100|1|0||65|05|4|31||||||||||||||||||||||", "D101|0,00|60,00|0,00|", "E300|SP|01032015|31032015|",
                      "E310|1|0,00|60,00|0,00|0,00|0,00|0,00|0,00|60,00|0,00|60,00|0,00|0,00|",
                      "E316|003|60,00|10042015|100102|||||032015|", "K001|1|"}));
}

} // namespace
