#pragma once

// The texts the pt-BR workstation gives numbers and dates: decimal comma, thousands dot,
// dd/mm/yyyy and hh:nn:ss, with the mask languages of FormatFloat and FormatDateTime.

#include "platform/text/PlatformText.h"

#include <string>
#include <string_view>

namespace text {

// Default text of an exact number: every significant digit, no trailing zeros, decimal comma,
// never an exponent ("12,5", "0,29", "1000000000000", "-3").
std::string FloatToStr(const Decimal& value);
// Default text of a double: 15 significant digits; exponent form ("1E15", "1,5E-7") from 10^15 up
// and below 10^-4, as the workstation writes floats.
std::string FloatToStr(double value);

// Number by mask. Sections "positive;negative;zero"; '0' a digit always shown, '#' a digit shown
// when significant, '.' the decimal point (written ","), ',' anywhere turns on thousands dots,
// E+ E- e+ e- scientific notation (the mantissa keeps the mask's integer places; up to four '0'
// after it give the exponent's least digits; E+ always writes the exponent's sign, E- only '-'),
// '...' and "..." literal text, any other character copied. Digits beyond the mask's decimals are
// rounded half away from zero. A negative value in the first section gets a leading '-'; a value
// that rounds to zero takes the zero section (or the first) and never shows a sign. An empty mask
// gives FloatToStr.
std::string FormatFloat(std::string_view mask, const Decimal& value);
// The double is first read as its shortest decimal text (0.285 is 0.285, not 0.28499…).
std::string FormatFloat(std::string_view mask, double value);

// Date and time by mask, letters in any case: d dd ddd dddd ddddd (dd/mm/yyyy) dddddd (long date),
// m mm mmm mmmm (minutes right after an h), yy yyyy, h hh, n nn, s ss, z zzz, t (hh:nn),
// tt (hh:nn:ss), c (date, and time unless midnight), am/pm a/p ampm (12-hour clock), '/' and ':'
// separators, '...' and "..." literal text; pt-BR day and month names.
std::string FormatDateTime(std::string_view format, const DateTime& value);
// "dd/mm/yyyy"
std::string DateToStr(const DateTime& value);
// "hh:nn:ss"
std::string TimeToStr(const DateTime& value);
// "dd/mm/yyyy", and " hh:nn:ss" only when the time is not midnight.
std::string DateTimeToStr(const DateTime& value);

} // namespace text
