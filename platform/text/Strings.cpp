#include "platform/text/Strings.h"

namespace text {

namespace {

// Appends the case-changed form of the character starting at s[i] and returns its length in bytes.
size_t upperAt(std::string_view s, size_t i, std::string& out) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
        out += static_cast<char>(c - 32);
        return 1;
    }
    if (i + 1 < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xC3 && d >= 0xA0 && d <= 0xBE && d != 0xB7) { // à … þ, not ÷
            out += static_cast<char>(c);
            out += static_cast<char>(d - 0x20);
            return 2;
        }
        if (c == 0xC3 && d == 0xBF) { // ÿ → Ÿ
            out += "\xC5\xB8";
            return 2;
        }
        if (c == 0xC5 && (d == 0xA1 || d == 0xBE || d == 0x93)) { // š ž œ
            out += static_cast<char>(c);
            out += static_cast<char>(d - 1);
            return 2;
        }
    }
    out += static_cast<char>(c);
    return 1;
}

size_t lowerAt(std::string_view s, size_t i, std::string& out) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
        out += static_cast<char>(c + 32);
        return 1;
    }
    if (i + 1 < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xC3 && d >= 0x80 && d <= 0x9E && d != 0x97) { // À … Þ, not ×
            out += static_cast<char>(c);
            out += static_cast<char>(d + 0x20);
            return 2;
        }
        if (c == 0xC5 && d == 0xB8) { // Ÿ → ÿ
            out += "\xC3\xBF";
            return 2;
        }
        if (c == 0xC5 && (d == 0xA0 || d == 0xBD || d == 0x92)) { // Š Ž Œ
            out += static_cast<char>(c);
            out += static_cast<char>(d + 1);
            return 2;
        }
    }
    out += static_cast<char>(c);
    return 1;
}

bool blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::string UpperCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        i += upperAt(s, i, out);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        i += lowerAt(s, i, out);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    // Changing case keeps a text's length in bytes, so texts of other lengths differ anyway.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80)
            return UpperCase(a.substr(i)) == UpperCase(b.substr(i));
        else if (a[i] != b[i] && (a[i] | 0x20) != (b[i] | 0x20))
            return false;
        else if (a[i] != b[i] && !((a[i] | 0x20) >= 'a' && (a[i] | 0x20) <= 'z'))
            return false;
    return true;
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && blank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && blank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

std::string_view TrimView(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && blank(s[i]))
        ++i;
    while (n > i && blank(s[n - 1]))
        --n;
    return s.substr(i, n - i);
}

} // namespace text
