#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

// glibc's converter is an independent reading of the code page; it refuses the five unassigned
// bytes, which we decode as the C1 control of the same number.
std::string iconvDecode(unsigned char byte) {
    std::unique_ptr<void, int (*)(iconv_t)> cd(iconv_open("UTF-8", "CP1252"), iconv_close);
    if (cd.get() == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    if (iconv(cd.get(), &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return "<refused>";
    return std::string(out, op);
}

bool unassigned(unsigned byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

TEST(Cp1252, EveryByteDecodesAsTheCodePageSaysAndEncodesBack) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        const std::string utf8 = text::fromCp1252(bytes);
        if (unassigned(b)) {
            EXPECT_EQ(text::cp1252ToChar(static_cast<unsigned char>(b)), static_cast<char32_t>(b)) << b;
        } else {
            EXPECT_EQ(utf8, iconvDecode(static_cast<unsigned char>(b))) << "byte " << b;
        }
        EXPECT_EQ(text::toCp1252(utf8), bytes) << "byte " << b;
    }
}

TEST(Cp1252, KnownCharactersOfTheFiles) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"Inscrição Estadual", "Inscri\xE7\xE3o Estadual"},
        {"não existe!", "n\xE3o existe!"},
        {"€ 10", "\x80 10"},
        {"“aspas” – travessão — …", "\x93"
                                    "aspas\x94 \x96 travess\xE3o \x97 \x85"},
        {"ŠšŽžŒœŸ", "\x8A\x9A\x8E\x9E\x8C\x9C\x9F"},
        {"ÀÉÎÕÜÇ àéîõüç ºª°", "\xC0\xC9\xCE\xD5\xDC\xC7 \xE0\xE9\xEE\xF5\xFC\xE7 \xBA\xAA\xB0"},
        {"|0000|018|\r\n", "|0000|018|\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::toCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(text::fromCp1252(c.cp1252), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, UnmappableCharacterIsAnErrorNamingItNotAQuestionMark) {
    const struct {
        const char* utf8;
        std::size_t offset;
        const char* named;
    } cases[] = {
        {"abc\xE2\x80\xA2x\xCE\xA9", 7, "U+03A9"}, // bullet is in the page, omega is not
        {"\xE4\xB8\xAD", 0, "U+4E2D"},             // CJK
        {"ok \xF0\x9F\x98\x80", 3, "U+1F600"},     // emoji
        {"\xC4\x80", 0, "U+0100"},                 // Latin Extended-A outside the page
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(text::isCp1252Encodable(c.utf8));
        try {
            text::toCp1252(c.utf8);
            ADD_FAILURE() << "accepted " << c.utf8;
        } catch (const text::EncodingError& e) {
            EXPECT_EQ(e.offset(), c.offset);
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(text::isCp1252Encodable("Ação € ‰"));
}

// Appending gives toCp1252's bytes after what is there; a text it refuses leaves that as it was, the
// offset counted in the text appended.
TEST(Cp1252, AppendAddsTheBytesOrNothing) {
    std::string out = "|x|";
    text::appendCp1252(out, "A\xC3\xA7\xC3\xA3o \xE2\x82\xAC 10");
    EXPECT_EQ(out, "|x|A\xE7\xE3o \x80 10");
    for (const char* recusado : {"abc\xCE\xA9", "abc\xC3"}) {
        std::string antes = out;
        try {
            text::appendCp1252(out, recusado);
            ADD_FAILURE() << "accepted " << recusado;
        } catch (const text::EncodingError& e) {
            EXPECT_EQ(e.offset(), 3u) << recusado;
        }
        EXPECT_EQ(out, antes) << recusado;
    }
}

TEST(Cp1252, MalformedUtf8IsRefused) {
    const char* cases[] = {
        "\xC3",             // cut short
        "a\x80",            // stray continuation byte
        "\xC0\xA0",         // overlong blank
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xFF",
    };
    for (const char* c : cases) {
        EXPECT_THROW(text::toCp1252(c), text::EncodingError) << c;
        EXPECT_FALSE(text::isCp1252Encodable(c));
    }
}

} // namespace
