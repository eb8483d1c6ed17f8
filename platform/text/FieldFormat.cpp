#include "platform/text/FieldFormat.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"

#include <stdexcept>

namespace text {

// toPlaces(value, places, rounding) with a comma, written straight from the value's canonical text
// ("-" only when not zero, an integer part without leading zeros, "." and the fraction when it has
// one): a file's every amount goes through here, and the general arithmetic builds and parses
// several texts for each.
std::string decimalText(const Decimal& value, int places, Rounding rounding) {
    if (places < 0) throw std::invalid_argument("decimal places must not be negative");
    const std::string_view s = value.str();
    const bool negative = !s.empty() && s.front() == '-';
    const std::string_view magnitude = negative ? s.substr(1) : s;
    const auto dot = magnitude.find('.');
    const std::string_view inteiros = magnitude.substr(0, dot);
    const std::string_view fracao = dot == std::string_view::npos ? std::string_view() : magnitude.substr(dot + 1);
    const auto casas = static_cast<std::size_t>(places);
    // The digits kept, integer part and `places` decimals, before the comma goes in.
    std::string digitos;
    digitos.reserve(inteiros.size() + casas + 2);
    digitos += inteiros;
    if (fracao.size() <= casas) {
        digitos += fracao;
        digitos.append(casas - fracao.size(), '0');
    } else {
        digitos += fracao.substr(0, casas);
        if (rounding == Rounding::HalfAwayFromZero && fracao[casas] >= '5') {
            std::size_t i = digitos.size();
            while (i > 0 && digitos[i - 1] == '9')
                digitos[--i] = '0';
            if (i == 0)
                digitos.insert(digitos.begin(), '1');
            else
                ++digitos[i - 1];
        }
    }
    const bool zero = digitos.find_first_not_of('0') == std::string::npos;
    std::string out;
    out.reserve(digitos.size() + 2);
    if (negative && !zero) out += '-';
    out.append(digitos, 0, digitos.size() - casas);
    if (casas > 0) {
        out += ',';
        out.append(digitos, digitos.size() - casas, casas);
    }
    return out;
}

std::string moneyText(const Decimal& value) {
    return decimalText(value, 2, Rounding::Truncate);
}

std::string ddmmyyyy(const DateTime& value) {
    return FormatDateTime("ddmmyyyy", value);
}

std::string mmyyyy(const DateTime& value) {
    return FormatDateTime("mmyyyy", value);
}

std::string zeroPadded(std::string_view t, int width) {
    std::string s(t);
    if (width > 0 && static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

std::string cutText(std::string_view t, int width) {
    std::size_t end = t.size();
    if (width > 0) {
        std::size_t pos = 0;
        for (int n = 0; n < width && pos < t.size(); ++n)
            decodeUtf8(t, pos);
        end = pos;
    }
    std::string_view s = t.substr(0, end);
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return std::string(s);
}

std::string digitsOnly(std::string_view t) {
    std::string out;
    for (char c : t)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

Decimal numberOf(const FieldValue& v) {
    if (const auto* d = std::get_if<Decimal>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v))
        if (auto d = Decimal::parse(*s)) return *d;
    throw std::invalid_argument("field value is not a number");
}

DateTime dateOf(const FieldValue& v) {
    if (const auto* d = std::get_if<DateTime>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v))
        if (auto d = strToDateTime(*s)) return *d;
    throw std::invalid_argument("field value is not a date");
}

std::string textOf(const FieldValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return "";
    if (const auto* d = std::get_if<Decimal>(&v)) return FloatToStr(*d);
    if (const auto* t = std::get_if<DateTime>(&v)) return DateTimeToStr(*t);
    return std::get<std::string>(v);
}

std::string FieldFormat::format(const FieldValue& value) const {
    if (std::holds_alternative<std::monostate>(value)) return "";
    switch (kind_) {
    case Kind::Plain:
        return textOf(value);
    case Kind::Money:
        return moneyText(numberOf(value));
    case Kind::Decimal:
        return decimalText(numberOf(value), size_, rounding_);
    case Kind::Date:
        return ddmmyyyy(dateOf(value));
    case Kind::MonthYear:
        return mmyyyy(dateOf(value));
    case Kind::ZeroPadded: {
        if (const auto* s = std::get_if<std::string>(&value)) return text::zeroPadded(cutText(*s, 0), size_);
        const Decimal n = numberOf(value);
        if (n.isNegative() || !(truncate(n, 0) == n))
            throw std::invalid_argument("a zero-padded field needs a whole non-negative number: " + n.str());
        return text::zeroPadded(truncate(n, 0).str(), size_);
    }
    case Kind::Text:
        return cutText(textOf(value), size_);
    case Kind::Digits:
        return text::zeroPadded(digitsOnly(textOf(value)), size_);
    }
    return "";
}

} // namespace text
