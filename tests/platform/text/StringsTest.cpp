// The one meaning of letter case and blanks the system's texts follow.
#include "platform/text/Strings.h"

#include <gtest/gtest.h>

namespace {

using namespace text;

TEST(Strings, CaseOfTheLettersTheFilesCanHold) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"abc xyz 019", "ABC XYZ 019"},
        {"ação, pão e maçã", "AÇÃO, PÃO E MAÇÃ"},
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
        {"ÿ š ž œ", "Ÿ Š Ž Œ"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCase(c.lower), c.upper) << c.lower;
        EXPECT_EQ(LowerCase(c.upper), c.lower) << c.upper;
        EXPECT_TRUE(SameText(c.lower, c.upper)) << c.lower;
    }
    // What has no other case stays as it is: ß, ÷ and ×, other scripts, bytes that are no UTF-8.
    EXPECT_EQ(UpperCase("straße ÷ ×"), "STRAßE ÷ ×");
    EXPECT_EQ(LowerCase("STRAßE ÷ ×"), "straße ÷ ×");
    EXPECT_EQ(UpperCase("αβγ"), "αβγ");
    EXPECT_EQ(UpperCase("a\xC3"), "A\xC3");
}

TEST(Strings, SameTextComparesLetterCaseOnly) {
    EXPECT_TRUE(SameText("Data_Base", "DATA_BASE"));
    EXPECT_TRUE(SameText("codigo_EMPRESA", "CODIGO_empresa"));
    EXPECT_FALSE(SameText("acao", "ação"));
    EXPECT_FALSE(SameText("AB", "ABC"));
    EXPECT_FALSE(SameText("a@", "a`")); // differ by the case bit, but are no letters
    EXPECT_FALSE(SameText("[", "{"));
    EXPECT_TRUE(SameText("Número", "NÚMERO"));
    EXPECT_FALSE(SameText("Número", "NUMERO"));
}

TEST(Strings, TrimTakesBlanksAndControlCharactersAtTheEnds) {
    EXPECT_EQ(Trim(" \t\r\n abc d \x01"), "abc d");
    EXPECT_EQ(TrimLeft("  abc  "), "abc  ");
    EXPECT_EQ(TrimRight("  abc \r\n"), "  abc");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("ação"), "ação"); // bytes of accented letters are no blanks
}

} // namespace
