#include "platform/text/Format.h"

#include "platform/text/DecimalMath.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace text {

namespace {

// Integer digits without leading zeros ("" for zero) and fraction digits of a non-negative value.
void splitDigits(const Decimal& nonNegative, std::string& intDigits, std::string& fracDigits) {
    const std::string& s = nonNegative.str();
    const auto dot = s.find('.');
    intDigits = s.substr(0, dot);
    fracDigits = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (intDigits == "0") intDigits.clear();
}

// Mask sections split at ';' outside quoted text; at most three count.
std::vector<std::string_view> sections(std::string_view mask) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(mask.substr(start));
    if (out.size() > 3) out.resize(3);
    return out;
}

struct MaskShape {
    int intPlaces = 0; // digit placeholders before the point
    int forcedInt = 0; // of those, the ones from the first '0' on: always written
    int maxDec = 0;    // placeholders after the point: the rounding position
    int minDec = 0;    // up to the last '0' after the point: always written
    bool thousands = false;
    bool placeholders = false;
    bool scientific = false; // E+ E- e+ e-
};

// Length of an exponent specifier at `i` ("E+00" is 4), or 0 when there is none.
std::size_t exponentAt(std::string_view section, std::size_t i) {
    if (i + 1 >= section.size() || (section[i] != 'E' && section[i] != 'e') ||
        (section[i + 1] != '+' && section[i + 1] != '-'))
        return 0;
    std::size_t n = 2;
    while (n < 6 && i + n < section.size() && section[i + n] == '0')
        ++n;
    return n;
}

MaskShape scan(std::string_view section) {
    MaskShape m;
    int firstZero = -1;
    bool afterPoint = false;
    char quote = 0;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (const auto n = exponentAt(section, i)) {
            m.scientific = true;
            i += n - 1;
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '0':
        case '#':
            m.placeholders = true;
            if (afterPoint) {
                ++m.maxDec;
                if (c == '0') m.minDec = m.maxDec;
            } else {
                if (c == '0' && firstZero < 0) firstZero = m.intPlaces;
                ++m.intPlaces;
            }
            break;
        case '.':
            afterPoint = true;
            break;
        case ',':
            m.thousands = true;
            break;
        default:
            break;
        }
    }
    m.forcedInt = firstZero < 0 ? 0 : m.intPlaces - firstZero;
    return m;
}

std::string render(std::string_view section, const MaskShape& m, const std::string& intDigits,
                   const std::string& fracDigits, bool minus, int exponent = 0) {
    std::string out = minus ? "-" : "";
    const std::size_t len = std::max<std::size_t>(intDigits.size(), static_cast<std::size_t>(m.forcedInt));
    const std::string digits = std::string(len - intDigits.size(), '0') + intDigits;
    const long offset = static_cast<long>(m.intPlaces) - static_cast<long>(len); // placeholders without a digit
    auto putIntDigit = [&](std::size_t idx) {
        out += digits[idx];
        const std::size_t remaining = digits.size() - 1 - idx;
        if (m.thousands && remaining > 0 && remaining % 3 == 0) out += '.';
    };
    auto putAllIntDigits = [&] {
        for (std::size_t i = 0; i < digits.size(); ++i)
            putIntDigit(i);
    };
    bool afterPoint = false, pointSeen = false;
    int placeholder = 0;
    std::size_t frac = 0;
    char quote = 0;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (const auto n = exponentAt(section, i)) {
            out += c;
            if (exponent < 0)
                out += '-';
            else if (section[i + 1] == '+')
                out += '+';
            std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
            if (e.size() < n - 2) e.insert(0, n - 2 - e.size(), '0');
            out += e;
            i += n - 1;
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '0':
        case '#':
            if (afterPoint) {
                if (frac < fracDigits.size()) out += fracDigits[frac];
                ++frac;
            } else {
                const long idx = placeholder - offset;
                if (placeholder == 0 && offset < 0) // more digits than placeholders: the excess goes first
                    for (long i = 0; i < -offset; ++i)
                        putIntDigit(static_cast<std::size_t>(i));
                if (idx >= 0) putIntDigit(static_cast<std::size_t>(idx));
                ++placeholder;
            }
            break;
        case '.':
            if (!pointSeen) {
                pointSeen = afterPoint = true;
                if (m.intPlaces == 0) putAllIntDigits();
                if (!fracDigits.empty()) out += ',';
            }
            break;
        case ',':
            break;
        default:
            out += c;
            break;
        }
    }
    if (!pointSeen && m.intPlaces == 0 && m.placeholders) putAllIntDigits();
    return out;
}

// Mantissa with as many integer digits as the mask has integer placeholders (at least one).
std::string formatScientific(std::string_view section, const MaskShape& m, const Decimal& value, bool negative) {
    std::string intDigits, fracDigits;
    splitDigits(abs(value), intDigits, fracDigits);
    const std::string all = intDigits + fracDigits;
    const auto lead = all.find_first_not_of('0');
    const int intCount = std::max(1, m.intPlaces);
    int exponent = 0;
    Decimal mantissa("0");
    if (lead != std::string::npos) {
        std::string sig = all.substr(lead);
        exponent = static_cast<int>(intDigits.size()) - static_cast<int>(lead) - intCount;
        if (static_cast<int>(sig.size()) < intCount) sig.append(intCount - sig.size(), '0');
        mantissa = round(Decimal(sig.substr(0, intCount) + "." + sig.substr(intCount) + "0"), m.maxDec);
        std::string mi, mf;
        splitDigits(mantissa, mi, mf);
        if (static_cast<int>(mi.size()) > intCount) { // 9.99 rounded up to 10.0: one more power of ten
            ++exponent;
            const std::string d = mi + mf;
            mantissa = round(Decimal(d.substr(0, intCount) + "." + d.substr(intCount) + "0"), m.maxDec);
        }
    }
    std::string mi, mf;
    splitDigits(mantissa, mi, mf);
    while (static_cast<int>(mf.size()) > m.minDec && mf.back() == '0')
        mf.pop_back();
    if (mantissa.isZero()) exponent = 0;
    return render(section, m, mi, mf, negative && !mantissa.isZero(), exponent);
}

} // namespace

// The platform's default texts are kept once, beside the exact decimal and the date type.
std::string FloatToStr(const Decimal& value) { return decimalToStr(value); }

std::string FloatToStr(double value) { return floatToStr(value); }

std::string FormatFloat(std::string_view mask, const Decimal& value) {
    const auto parts = sections(mask);
    const bool negative = value.isNegative() && !value.isZero();
    std::size_t chosen = 0;
    if (value.isZero() && parts.size() > 2 && !parts[2].empty())
        chosen = 2;
    else if (negative && parts.size() > 1 && !parts[1].empty())
        chosen = 1;
    if (parts[chosen].empty()) return FloatToStr(value);

    MaskShape shape = scan(parts[chosen]);
    if (shape.scientific) return formatScientific(parts[chosen], shape, value, negative && chosen == 0);
    Decimal rounded = round(abs(value), shape.maxDec);
    if (rounded.isZero() && chosen != 2) {
        chosen = parts.size() > 2 && !parts[2].empty() ? 2 : 0;
        if (parts[chosen].empty()) return FloatToStr(Decimal("0"));
        shape = scan(parts[chosen]);
        rounded = round(Decimal("0"), shape.maxDec);
    }
    std::string intDigits, fracDigits;
    splitDigits(rounded, intDigits, fracDigits);
    while (static_cast<int>(fracDigits.size()) > shape.minDec && fracDigits.back() == '0')
        fracDigits.pop_back();
    return render(parts[chosen], shape, intDigits, fracDigits, negative && chosen == 0 && !rounded.isZero());
}

std::string FormatFloat(std::string_view mask, double value) {
    if (!std::isfinite(value)) return FloatToStr(value);
    return FormatFloat(mask, Decimal::fromDouble(value));
}

namespace {

constexpr std::array<const char*, 7> kShortDays = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
constexpr std::array<const char*, 7> kLongDays = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                                  "quinta-feira", "sexta-feira",   "sábado"};
constexpr std::array<const char*, 12> kShortMonths = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                      "jul", "ago", "set", "out", "nov", "dez"};
constexpr std::array<const char*, 12> kLongMonths = {"janeiro",  "fevereiro", "março",    "abril",
                                                     "maio",     "junho",     "julho",    "agosto",
                                                     "setembro", "outubro",   "novembro", "dezembro"};
constexpr std::string_view kShortDate = "dd/mm/yyyy";
constexpr std::string_view kLongDate = "dddd, d' de 'mmmm' de 'yyyy";
constexpr std::string_view kShortTime = "hh:nn";
constexpr std::string_view kLongTime = "hh:nn:ss";

std::string number(int value, int width) {
    // Every date of a file comes through here: its digits are written directly.
    if (value >= 0 && width >= 1 && width <= 10) {
        std::string out(static_cast<std::size_t>(width), '0');
        int resto = value;
        for (int i = width; resto > 0 && i > 0; resto /= 10)
            out[static_cast<std::size_t>(--i)] = static_cast<char>('0' + resto % 10);
        if (resto == 0) return out;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

bool startsWithNoCase(std::string_view s, std::size_t pos, std::string_view what) {
    if (s.size() - pos < what.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[pos + i])) != std::toupper(static_cast<unsigned char>(what[i])))
            return false;
    return true;
}

bool twelveHourClock(std::string_view f) {
    for (std::size_t i = 0; i < f.size(); ++i)
        if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p") || startsWithNoCase(f, i, "ampm"))
            return true;
    return false;
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::string FormatDateTime(std::string_view f, const DateTime& value) {
    const DateParts p = splitDateTime(value);
    const bool twelve = twelveHourClock(f);
    const int hour = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    std::string out;
    char lastToken = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const auto end = f.find(c, i + 1);
            out += f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1);
            i = end == std::string_view::npos ? f.size() : end + 1;
            continue;
        }
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::size_t n = 1;
        while (i + n < f.size() && std::toupper(static_cast<unsigned char>(f[i + n])) == u)
            ++n;
        switch (u) {
        case 'D':
            if (n == 1)
                out += std::to_string(p.day);
            else if (n == 2)
                out += number(p.day, 2);
            else if (n <= 4) {
                const std::chrono::weekday wd{std::chrono::floor<std::chrono::days>(value)};
                out += (n == 3 ? kShortDays : kLongDays)[wd.c_encoding()];
            } else
                out += FormatDateTime(n == 5 ? kShortDate : kLongDate, value);
            break;
        case 'M':
            if (lastToken == 'H' && n <= 2)
                out += n == 1 ? std::to_string(p.minute) : number(p.minute, 2);
            else if (n == 1)
                out += std::to_string(p.month);
            else if (n == 2)
                out += number(p.month, 2);
            else
                out += (n == 3 ? kShortMonths : kLongMonths)[p.month - 1];
            break;
        case 'Y':
            out += n <= 2 ? number(p.year % 100, 2) : number(p.year, 4);
            break;
        case 'H':
            out += n == 1 ? std::to_string(hour) : number(hour, 2);
            break;
        case 'N':
            out += n == 1 ? std::to_string(p.minute) : number(p.minute, 2);
            break;
        case 'S':
            out += n == 1 ? std::to_string(p.second) : number(p.second, 2);
            break;
        case 'Z':
            out += n < 3 ? std::to_string(p.microsecond / 1000) : number(p.microsecond / 1000, 3);
            break;
        case 'T':
            out += FormatDateTime(n == 1 ? kShortTime : kLongTime, value);
            break;
        case 'C':
            out += FormatDateTime(kShortDate, value);
            if (!isMidnight(value)) out += " " + FormatDateTime(kLongTime, value);
            break;
        case 'A':
            n = 1;
            if (startsWithNoCase(f, i, "am/pm")) {
                const bool up = isUpper(f[i + (p.hour < 12 ? 0 : 3)]);
                out += p.hour < 12 ? (up ? "AM" : "am") : (up ? "PM" : "pm");
                n = 5;
            } else if (startsWithNoCase(f, i, "a/p")) {
                const bool up = isUpper(f[i + (p.hour < 12 ? 0 : 2)]);
                out += p.hour < 12 ? (up ? "A" : "a") : (up ? "P" : "p");
                n = 3;
            } else if (startsWithNoCase(f, i, "ampm")) {
                out += p.hour < 12 ? "AM" : "PM";
                n = 4;
            } else {
                out += c;
            }
            break;
        default:
            out.append(f.substr(i, n));
            break;
        }
        if (std::string_view("DMYHNSZTC").find(u) != std::string_view::npos) lastToken = u;
        i += n;
    }
    return out;
}

std::string DateToStr(const DateTime& value) { return dateToStr(value); }
std::string TimeToStr(const DateTime& value) { return timeToStr(value); }
std::string DateTimeToStr(const DateTime& value) { return dateTimeToStr(value); }

} // namespace text
