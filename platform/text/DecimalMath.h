#pragma once

// Exact arithmetic on text::Decimal. Amounts of the statutory files are computed and cut on their
// decimal digits, never through a binary float, so 0.29 stays 0.29.

#include "platform/text/PlatformText.h"

#include <compare>

namespace text {

// How a value is brought to fewer decimal places.
enum class Rounding {
    Truncate,         // toward zero: 1.239 -> 1.23, -1.239 -> -1.23
    HalfAwayFromZero, // 1.235 -> 1.24, -1.235 -> -1.24, 1.2349 -> 1.23
};

// Number of digits after the decimal point as held ("12.50" has 2).
int scaleOf(const Decimal& value);

Decimal operator-(const Decimal& value);
Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
// Exact product; its scale is the sum of the scales.
Decimal operator*(const Decimal& a, const Decimal& b);
// Numeric order, whatever the scales ("1.50" equals "1.5").
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
int compare(const Decimal& a, const Decimal& b);
Decimal abs(const Decimal& value);

// The value with exactly `places` decimals (0 or more; std::invalid_argument otherwise). A result
// of zero is always plain zero, never negative.
Decimal truncate(const Decimal& value, int places);
Decimal round(const Decimal& value, int places);
Decimal toPlaces(const Decimal& value, int places, Rounding rounding);

} // namespace text
