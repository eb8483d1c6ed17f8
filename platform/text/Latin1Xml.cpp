#include "platform/text/Latin1Xml.h"

#include "platform/text/Cp1252.h"

namespace text {

std::string xmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string toLatin1Xml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const char32_t ch = decodeUtf8(s, pos);
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') continue;
        if (ch == 0xFFFE || ch == 0xFFFF) continue; // not XML characters either
        if (ch <= 0x7F || (ch >= 0xA0 && ch <= 0xFF))
            out += static_cast<char>(ch);
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(ch)) + ";";
    }
    return out;
}

} // namespace text
