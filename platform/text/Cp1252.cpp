#include "platform/text/Cp1252.h"

#include <array>
#include <cstdio>

namespace text {

namespace {

// 0x80..0x9F, the only range where the code page departs from Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string describe(char32_t ch) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    return buf;
}

[[noreturn]] void malformed(std::size_t pos) {
    throw EncodingError("invalid UTF-8 sequence at byte " + std::to_string(pos), pos);
}

} // namespace

char32_t cp1252ToChar(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

std::optional<unsigned char> charToCp1252(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t ch;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        ch = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        ch = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        ch = b0 & 0x07;
    } else {
        malformed(start);
    }
    if (s.size() - pos <= static_cast<std::size_t>(extra)) malformed(start);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) malformed(start);
        ch = (ch << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ch < kMin[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) malformed(start);
    pos += extra + 1;
    return ch;
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string toCp1252(std::string_view utf8) {
    std::string out;
    appendCp1252(out, utf8);
    return out;
}

void appendCp1252(std::string& out, std::string_view utf8) {
    const std::size_t antes = out.size();
    out.reserve(antes + utf8.size());
    std::size_t pos = 0;
    try {
        while (pos < utf8.size()) {
            // ASCII is itself in the code page: a run of it goes in whole.
            std::size_t fim = pos;
            while (fim < utf8.size() && static_cast<unsigned char>(utf8[fim]) < 0x80)
                ++fim;
            if (fim > pos) {
                out.append(utf8.data() + pos, fim - pos);
                pos = fim;
                continue;
            }
            const std::size_t at = pos;
            const char32_t ch = decodeUtf8(utf8, pos);
            const auto byte = charToCp1252(ch);
            if (!byte)
                throw EncodingError("character " + describe(ch) + " at byte " + std::to_string(at) +
                                        " has no representation in code page 1252",
                                    at);
            out += static_cast<char>(*byte);
        }
    } catch (...) {
        out.resize(antes);
        throw;
    }
}

std::string fromCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes)
        appendUtf8(out, cp1252ToChar(static_cast<unsigned char>(c)));
    return out;
}

bool isCp1252Encodable(std::string_view utf8) {
    std::size_t pos = 0;
    try {
        while (pos < utf8.size())
            if (!charToCp1252(decodeUtf8(utf8, pos))) return false;
    } catch (const EncodingError&) {
        return false;
    }
    return true;
}

} // namespace text
