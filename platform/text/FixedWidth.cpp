#include "platform/text/FixedWidth.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"

namespace text {

FieldOverflow::FieldOverflow(std::string value)
    : std::invalid_argument("value " + value + " does not fit its field"), value_(std::move(value)) {}

std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n)
        decodeUtf8(s, pos);
    return n;
}

namespace {

// The first `width` characters of a text.
std::string firstChars(std::string_view s, int width) {
    std::size_t pos = 0;
    for (int n = 0; n < width && pos < s.size(); ++n)
        decodeUtf8(s, pos);
    return std::string(s.substr(0, pos));
}

std::string padLeft(std::string s, int width, char fill) {
    const auto n = static_cast<int>(characterCount(s));
    if (n < width) s.insert(0, width - n, fill);
    return s;
}

std::string padRight(std::string s, int width, char fill) {
    const auto n = static_cast<int>(characterCount(s));
    if (n < width) s.append(width - n, fill);
    return s;
}

// The digits of a whole, non-negative number held with no decimals ("0" for zero).
std::string wholeDigits(const Decimal& whole) {
    return abs(whole).str();
}

Decimal whole(const Decimal& value) {
    if (!(truncate(value, 0) == value)) throw std::invalid_argument("a whole number was expected: " + value.str());
    return truncate(value, 0);
}

// The digits of |value| in cents, rounded; "0" for zero.
std::string centDigits(const Decimal& value) {
    std::string s = round(abs(value), 2).str();
    s.erase(s.find('.'), 1);
    const auto first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

// Whether |value| rounded to cents stays below 10^integers.
bool fitsIntegers(const Decimal& value, int integers) {
    const std::string s = round(abs(value), 2).str();
    const std::string intPart = s.substr(0, s.find('.'));
    return intPart == "0" || static_cast<int>(intPart.size()) <= integers;
}

[[noreturn]] void overflow(const Decimal& value) {
    throw FieldOverflow(FloatToStr(value));
}

// A signed whole number in `width` characters: zeros on the left, a minus sign in the first place.
std::string signedWhole(const Decimal& value, const Decimal& shown, int width) {
    const std::string digits = wholeDigits(shown);
    const bool negative = shown.isNegative();
    const int room = negative ? width - 1 : width;
    if (static_cast<int>(digits.size()) > room) overflow(value);
    return (negative ? "-" : "") + padLeft(digits, room, '0');
}

Decimal powerOfTen(int places) {
    return Decimal("1" + std::string(places, '0'));
}

} // namespace

std::string FixedFormat::format(const FieldValue& value) const {
    const bool null = std::holds_alternative<std::monostate>(value);
    switch (kind_) {
    case Kind::Text:
        return padRight(firstChars(textOf(value), width_), width_, ' ');
    case Kind::TextRight:
        return padLeft(firstChars(textOf(value), width_), width_, ' ');
    case Kind::ZeroLeft:
        return padLeft(firstChars(textOf(value), width_), width_, '0');
    case Kind::ZeroRight:
        return padRight(firstChars(textOf(value), width_), width_, '0');
    case Kind::Variable:
        return textOf(value);
    case Kind::Date:
        return null ? std::string(8, '0') : FormatDateTime("yyyymmdd", dateOf(value));
    case Kind::YearMonth:
        return null ? std::string(6, '0') : FormatDateTime("yyyymm", dateOf(value));
    case Kind::Pattern:
        return FormatFloat(mask_, null ? Decimal() : numberOf(value));
    default:
        break;
    }

    // Number formats: Null is zero, which every one of them holds.
    const Decimal n = null ? Decimal() : numberOf(value);
    switch (kind_) {
    case Kind::Number:
        return signedWhole(n, whole(n), width_);
    case Kind::Scaled:
        return signedWhole(n, round(n * powerOfTen(places_), 0), width_);
    case Kind::Count: {
        const Decimal w = whole(n);
        if (w.isNegative()) throw std::invalid_argument("a count cannot be negative: " + n.str());
        return padLeft(wholeDigits(w), width_, '0');
    }
    case Kind::GiaAmount:
    case Kind::Cents: {
        const bool negative = round(n, 2).isNegative();
        if (!fitsIntegers(n, integers_) || (negative && kind_ == Kind::Cents)) overflow(n);
        return (negative ? "-" : "") + padLeft(centDigits(n), width_, '0');
    }
    case Kind::SignedPoint: {
        // The platform prints the value right-aligned with a sign place and no leading zero, then
        // the comma goes and the blanks become zeros: the sign ends up just before the first digit.
        if (!fitsIntegers(n, width_ - 3)) overflow(n);
        const std::string digits = centDigits(n);
        const std::string shown = (round(n, 2).isNegative() ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
        return padLeft(shown, width_, '0');
    }
    case Kind::SignedCents: {
        std::string shown = FormatFloat("0.00", n);
        shown.erase(shown.find(','), 1);
        if (static_cast<int>(shown.size()) > width_) overflow(n);
        return padLeft(shown, width_, '0');
    }
    default:
        break;
    }
    return "";
}

} // namespace text
