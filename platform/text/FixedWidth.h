#pragma once

// The fixed-width fields of the state declaration files (GIA, Sintegra, DIME, DMA, DIEF). Each
// format gives a field its exact width: a Null fills the field (blanks for texts, zeros for numbers)
// so the line keeps its length, and a number that the width cannot hold raises FieldOverflow
// instead of being cut, since a cut amount is a wrong amount. Texts are cut at their width, as
// the layouts say. Widths count characters, not bytes.

#include "platform/text/DecimalMath.h"
#include "platform/text/FieldFormat.h"

#include <stdexcept>
#include <string>

namespace text {

// A value that its field cannot hold. The record that writes the field adds its own names.
class FieldOverflow : public std::invalid_argument {
public:
    explicit FieldOverflow(std::string value);
    // The value as the platform writes a number ("1000000000000", "-12,5").
    const std::string& value() const { return value_; }

private:
    std::string value_;
};

class FixedFormat {
public:
    enum class Kind {
        Text,        // left-aligned, blank-filled on the right, cut
        TextRight,   // right-aligned, blank-filled on the left, cut to its first characters
        ZeroLeft,    // a code text zero-filled on the left, cut
        ZeroRight,   // a code text zero-filled on the right, cut
        Number,      // whole number zero-filled on the left
        Scaled,      // the value times 10^places as a whole number, zero-filled on the left
        SignedPoint, // two decimals, the sign just before the first digit, zero-filled on the left
        Cents,       // unsigned cents, zero-filled, at most `integers` integer digits
        SignedCents, // cents with the minus sign inside the text, zero-filled on the left
        GiaAmount,   // 15 digits of cents; a negative is '-' and the 15 digits
        Count,       // at least `width` digits, more when the number needs them
        Date,        // YYYYMMDD
        YearMonth,   // YYYYMM
        Variable,    // the text as stored, no width
        Pattern,     // a FormatFloat mask of the clerk's lists ("0##", "#")
    };

    // A(n), T(n)
    static FixedFormat text(int width) { return {Kind::Text, width}; }
    // L(n)
    static FixedFormat textRight(int width) { return {Kind::TextRight, width}; }
    static FixedFormat zeroLeft(int width) { return {Kind::ZeroLeft, width}; }
    static FixedFormat zeroRight(int width) { return {Kind::ZeroRight, width}; }
    // N(n). A negative takes the first position with its sign.
    static FixedFormat number(int width) { return {Kind::Number, width}; }
    // V(n,d). A negative takes the first position with its sign.
    static FixedFormat scaled(int width, int places) { return {Kind::Scaled, width, places}; }
    // Sintegra Z(n): n - 3 integer digits, rounded to two decimals.
    static FixedFormat signedPoint(int width) { return {Kind::SignedPoint, width, 2}; }
    // DIME A17 (15 integer digits), DMA A12 (10) and A11 (9): rounded to whole cents, no sign.
    static FixedFormat cents(int width, int integers) { return {Kind::Cents, width, 2, integers}; }
    // DIEF A14: rounded to whole cents, -5 is "0000000000-500".
    static FixedFormat signedCents(int width) { return {Kind::SignedCents, width, 2}; }
    // GIA amount: rounded to whole cents, below 10^12.
    static FixedFormat giaAmount() { return {Kind::GiaAmount, 15, 2, 12}; }
    static FixedFormat count(int minimum = 4) { return {Kind::Count, minimum}; }
    static FixedFormat date() { return {Kind::Date, 8}; }
    static FixedFormat yearMonth() { return {Kind::YearMonth, 6}; }
    static FixedFormat variable() { return {Kind::Variable, 0}; }
    static FixedFormat pattern(std::string mask) { return FixedFormat(Kind::Pattern, 0, 0, 0, std::move(mask)); }

    Kind kind() const { return kind_; }
    // Characters the field always takes; 0 for the formats without a fixed width (Variable,
    // Pattern) and the minimum for Count.
    int width() const { return width_; }
    // Whether every value gives exactly width() characters (a negative GIA amount takes one more).
    bool fixed() const { return kind_ != Kind::Variable && kind_ != Kind::Pattern && kind_ != Kind::Count; }

    // Throws FieldOverflow for a number that does not fit and std::invalid_argument for a value
    // of the wrong kind (a text that is not a number in a number field).
    std::string format(const FieldValue& value) const;
    std::string operator()(const FieldValue& value) const { return format(value); }

private:
    FixedFormat(Kind kind, int width, int places = 0, int integers = 0, std::string mask = {})
        : kind_(kind), width_(width), places_(places), integers_(integers), mask_(std::move(mask)) {}

    Kind kind_;
    int width_;
    int places_;
    int integers_;
    std::string mask_;
};

// Number of characters (not bytes) of a UTF-8 text.
std::size_t characterCount(std::string_view utf8);

} // namespace text
