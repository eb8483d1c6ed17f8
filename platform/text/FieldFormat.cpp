#include "platform/text/FieldFormat.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"

#include <stdexcept>

namespace text {

std::string decimalText(const Decimal& value, int places, Rounding rounding) {
    std::string s = toPlaces(value, places, rounding).str(); // zero comes back unsigned
    if (const auto dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s;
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
