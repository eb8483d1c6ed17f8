#include "platform/text/PlatformText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace text {

using namespace std::chrono;

DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    return time_point_cast<microseconds>(sys_days{ymd}) + hours{hour} + minutes{minute} + seconds{second} +
           microseconds{microsecond};
}

DateParts splitDateTime(DateTime value) {
    const auto days = floor<std::chrono::days>(value);
    const year_month_day ymd{days};
    auto rest = value - days;
    DateParts p;
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(duration_cast<hours>(rest).count());
    rest -= hours{p.hour};
    p.minute = static_cast<int>(duration_cast<minutes>(rest).count());
    rest -= minutes{p.minute};
    p.second = static_cast<int>(duration_cast<seconds>(rest).count());
    rest -= seconds{p.second};
    p.microsecond = static_cast<int>(rest.count());
    return p;
}

bool isMidnight(DateTime value) {
    return value == floor<days>(value);
}

std::string dateToStr(DateTime value) {
    const auto p = splitDateTime(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

std::string timeToStr(DateTime value) {
    const auto p = splitDateTime(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

std::string dateTimeToStr(DateTime value) {
    return isMidnight(value) ? dateToStr(value) : dateToStr(value) + " " + timeToStr(value);
}

namespace {

bool readInt(std::string_view& s, int minDigits, int maxDigits, int& out) {
    int n = 0, digits = 0;
    while (digits < static_cast<int>(s.size()) && digits < maxDigits && s[digits] >= '0' && s[digits] <= '9')
        n = n * 10 + (s[digits++] - '0');
    if (digits < minDigits) return false;
    s.remove_prefix(digits);
    out = n;
    return true;
}

bool eat(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

bool validDate(int y, int m, int d) {
    return year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                          std::chrono::day{static_cast<unsigned>(d)}}
        .ok();
}

} // namespace

std::optional<DateTime> strToDateTime(std::string_view textIn) {
    auto s = trim(textIn);
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0, us = 0;
    if (s.size() >= 5 && s[4] == '-') {
        if (!readInt(s, 4, 4, y) || !eat(s, '-') || !readInt(s, 1, 2, m) || !eat(s, '-') || !readInt(s, 1, 2, d))
            return std::nullopt;
        if (!s.empty() && (s.front() == ' ' || s.front() == 'T')) s.remove_prefix(1);
    } else {
        if (!readInt(s, 1, 2, d) || !eat(s, '/') || !readInt(s, 1, 2, m) || !eat(s, '/') || !readInt(s, 4, 4, y))
            return std::nullopt;
        s = trim(s);
    }
    if (!s.empty()) {
        if (!readInt(s, 1, 2, hh) || !eat(s, ':') || !readInt(s, 2, 2, mi)) return std::nullopt;
        if (eat(s, ':')) {
            if (!readInt(s, 2, 2, ss)) return std::nullopt;
            if (eat(s, '.')) {
                const auto before = s.size();
                int frac = 0;
                if (!readInt(s, 1, 6, frac)) return std::nullopt;
                for (auto n = before - s.size(); n < 6; ++n)
                    frac *= 10;
                us = frac;
            }
        }
        if (!trim(s).empty() || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    }
    if (!validDate(y, m, d)) return std::nullopt;
    return makeDateTime(y, m, d, hh, mi, ss, us);
}

// ---- Decimal ----

namespace {

// Whether `s` is already in canonical form with '.' as its point: an optional '-' (the value not
// zero), "0" or digits not starting with 0, and a point only with digits after it. The server's
// numbers and the results of the decimal arithmetic come so, and are read by the million.
bool isCanonical(std::string_view s) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == start || (i - start > 1 && s[start] == '0')) return false;
    bool nonZero = s[start] != '0';
    if (i < s.size()) {
        if (s[i] != '.') return false;
        const std::size_t fraction = ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            nonZero = nonZero || s[i] != '0';
        if (i == fraction || i != s.size()) return false;
    }
    return !negative || nonZero;
}

// Checks a plain decimal and gives its canonical form: no '+', no leading zeros, "-0" as "0".
std::optional<std::string> canonical(std::string_view s, char sep) {
    if (sep == '.' && isCanonical(s)) return std::string(s);
    s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const auto at = s.find(sep);
    std::string_view intPart = s.substr(0, at);
    const std::string_view fracPart = at == std::string_view::npos ? std::string_view() : s.substr(at + 1);
    auto digits = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(intPart) || !digits(fracPart) || (intPart.empty() && fracPart.empty())) return std::nullopt;
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string_view::npos ? std::string_view("0") : intPart.substr(firstNonZero);
    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string_view::npos;
    std::string out;
    out.reserve(intPart.size() + fracPart.size() + 2);
    if (negative && !zero) out += '-';
    out += intPart;
    if (!fracPart.empty()) {
        out += '.';
        out += fracPart;
    }
    return out;
}

// Value without trailing fraction zeros, for comparisons and the platform text.
std::string stripped(const std::string& s) {
    const auto dot = s.find('.');
    if (dot == std::string::npos) return s;
    auto end = s.find_last_not_of('0');
    if (end == dot) --end;
    std::string r = s.substr(0, end + 1);
    return r == "-0" ? "0" : r;
}

} // namespace

Decimal::Decimal(std::string_view t) {
    auto c = canonical(t, '.');
    if (!c) throw std::invalid_argument("not a decimal number: " + std::string(t));
    text_ = std::move(*c);
}

std::optional<Decimal> Decimal::parse(std::string_view t) {
    auto c = canonical(t, '.');
    if (!c) c = canonical(t, ',');
    if (!c) return std::nullopt;
    Decimal d;
    d.text_ = std::move(*c);
    return d;
}

Decimal Decimal::fromInt(std::int64_t value) {
    Decimal d;
    d.text_ = std::to_string(value);
    return d;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("not a finite number");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    Decimal d;
    d.text_ = stripped(*canonical(s, '.'));
    return d;
}

double Decimal::toDouble() const {
    double v = 0;
    std::from_chars(text_.data(), text_.data() + text_.size(), v);
    return v;
}

std::optional<std::int64_t> Decimal::toInt64() const {
    const auto dot = text_.find('.');
    const std::string intText = text_.substr(0, dot);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(intText.data(), intText.data() + intText.size(), v);
    if (ec != std::errc{} || p != intText.data() + intText.size()) return std::nullopt;
    if (dot == std::string::npos) return v;
    const std::string frac = text_.substr(dot + 1);
    bool up = false;
    if (!frac.empty() && frac[0] > '5') {
        up = true;
    } else if (!frac.empty() && frac[0] == '5') {
        const bool moreThanHalf = frac.find_first_not_of('0', 1) != std::string::npos;
        up = moreThanHalf || (v % 2 != 0); // half to even
    }
    if (up) {
        if (isNegative()) {
            if (v == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
            --v;
        } else {
            if (v == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
            ++v;
        }
    }
    return v;
}

bool Decimal::isZero() const {
    return stripped(text_) == "0";
}

bool Decimal::operator==(const Decimal& other) const {
    return stripped(text_) == stripped(other.text_);
}

std::string decimalToStr(const Decimal& value) {
    std::string s = stripped(value.str());
    for (auto& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string floatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // Mantissa without trailing zeros; exponent without '+' and leading zeros, as the platform writes it.
    std::string mantissa = s, exponent;
    if (const auto e = s.find('E'); e != std::string::npos) {
        mantissa = s.substr(0, e);
        int ex = std::stoi(s.substr(e + 1));
        exponent = "E" + std::to_string(ex);
    }
    if (mantissa.find('.') != std::string::npos) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    for (auto& c : mantissa)
        if (c == '.') c = ',';
    return mantissa + exponent;
}

} // namespace text
