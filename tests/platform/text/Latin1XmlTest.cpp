#include "platform/text/Latin1Xml.h"

#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1Xml, LatinLettersKeepTheirBytesOthersBecomeReferences) {
    EXPECT_EQ(text::toLatin1Xml(text::xmlEscape("ç&–")), "\xE7&amp;&#8211;");
    const struct {
        const char *utf8, *bytes;
    } cases[] = {
        {"Açúcar São João", "A\xE7\xFA"
                            "car S\xE3o Jo\xE3o"},
        {"ÿ", "\xFF"},
        {"\xC2\xA0", "\xA0"},   // U+00A0 is Latin-1
        {"€", "&#8364;"},       // CP1252 0x80, not Latin-1
        {"\xC2\x96", "&#150;"}, // U+0096, a C1 control a Windows reader would take for a dash
        {"Ω", "&#937;"},
        {"😀", "&#128512;"},
        {"a\x01"
         "b\x1F"
         "c",
         "abc"},                    // controls XML forbids are dropped
        {"a\tb\r\nc", "a\tb\r\nc"}, // the three it allows stay
        {"\xEF\xBF\xBF", ""},       // U+FFFF is no XML character
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::toLatin1Xml(c.utf8), c.bytes) << c.utf8;
}

TEST(Latin1Xml, EscapesMarkupCharacters) {
    EXPECT_EQ(text::xmlEscape(R"(A & B <x> "q" 'a')"), "A &amp; B &lt;x&gt; &quot;q&quot; &apos;a&apos;");
    EXPECT_EQ(text::xmlEscape("&amp;"), "&amp;amp;");
}

TEST(Latin1Xml, MalformedInputIsRefused) {
    EXPECT_THROW(text::toLatin1Xml("a\xE7"
                                   "b"),
                 text::EncodingError);
}

} // namespace
