#pragma once

// The named formats of the fields of the statutory files. A record query returns raw typed
// values; each field declares one of these formats and the line gets the formatted text.

#include "platform/text/DecimalMath.h"
#include "platform/text/PlatformText.h"

#include <string>
#include <string_view>
#include <variant>

namespace text {

// A raw column value: Null, an exact number, a date and time, or a text.
using FieldValue = std::variant<std::monostate, Decimal, DateTime, std::string>;

// Amount: truncated to 2 places, decimal comma, no thousands separator, at least one integer
// digit, exactly two decimals ("1234,56", "0,00", "-0,29"; never "-0,00").
std::string moneyText(const Decimal& value);
// The same shape with `places` decimals (0 gives an integer without comma).
std::string decimalText(const Decimal& value, int places, Rounding rounding = Rounding::Truncate);
// "DDMMYYYY"
std::string ddmmyyyy(const DateTime& value);
// "MMYYYY"
std::string mmyyyy(const DateTime& value);
// Left-padded with '0' to `width` characters; a longer text is kept whole, never cut, so a code
// that does not fit shows up instead of being silently changed.
std::string zeroPadded(std::string_view text, int width);
// The first `width` characters (not bytes), then blanks and control characters trimmed at both ends.
std::string cutText(std::string_view text, int width);
// Only the digits 0-9 ("12.345.678/0001-90" -> "12345678000190").
std::string digitsOnly(std::string_view text);

// The value of a field as a number, a date or a text, by the rules of FieldFormat below
// (std::invalid_argument when it is neither).
Decimal numberOf(const FieldValue& value);
DateTime dateOf(const FieldValue& value);
// Numbers as FloatToStr, dates as DateTimeToStr, texts as they are; Null is empty.
std::string textOf(const FieldValue& value);

// One field's declared format. Null gives an empty field in every format. A number held as text is
// read as a number ('.' or ',' as the decimal point) and a date held as text as a date
// (dd/mm/yyyy or yyyy-mm-dd); anything else that does not fit the format throws std::invalid_argument.
class FieldFormat {
public:
    enum class Kind { Plain, Money, Decimal, Date, MonthYear, ZeroPadded, Text, Digits };

    // Numbers as FloatToStr, dates as DateTimeToStr, texts as they are.
    static FieldFormat plain() { return {Kind::Plain}; }
    static FieldFormat money() { return {Kind::Money, 2}; }
    static FieldFormat decimal(int places, Rounding rounding = Rounding::Truncate) {
        return {Kind::Decimal, places, rounding};
    }
    static FieldFormat date() { return {Kind::Date}; }
    static FieldFormat monthYear() { return {Kind::MonthYear}; }
    // An integer number or a code text, zero-padded to `width`.
    static FieldFormat zeroPadded(int width) { return {Kind::ZeroPadded, width}; }
    // A text cut to `width` characters (0: not cut) and trimmed.
    static FieldFormat text(int width = 0) { return {Kind::Text, width}; }
    // Digits only; with a width, left-padded with '0' to it (CPF to 11, CNPJ to 14).
    static FieldFormat digits(int width = 0) { return {Kind::Digits, width}; }

    Kind kind() const { return kind_; }
    int size() const { return size_; }
    Rounding rounding() const { return rounding_; }

    std::string format(const FieldValue& value) const;
    std::string operator()(const FieldValue& value) const { return format(value); }

private:
    FieldFormat(Kind kind, int size = 0, Rounding rounding = Rounding::Truncate)
        : kind_(kind), size_(size), rounding_(rounding) {}

    Kind kind_;
    int size_;
    Rounding rounding_;
};

} // namespace text
