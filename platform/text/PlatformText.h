#pragma once

// The platform's texts of numbers and dates as the pt-BR workstation shows them (decimal comma,
// dd/mm/yyyy), and an exact decimal kept as text so money never passes through a binary float.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// A wall-clock date and time without zone, like the host's TDateTime; a date is a DateTime at midnight.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
};

DateTime makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int microsecond = 0);
DateParts splitDateTime(DateTime value);
bool isMidnight(DateTime value);

// "dd/mm/yyyy"
std::string dateToStr(DateTime value);
// "hh:nn:ss"
std::string timeToStr(DateTime value);
// "dd/mm/yyyy", followed by " hh:nn:ss" only when the time is not midnight
std::string dateTimeToStr(DateTime value);
// Reads "dd/mm/yyyy" with an optional " hh:nn[:ss]"; also the ISO form "yyyy-mm-dd[ hh:mm:ss[.ffffff]]".
std::optional<DateTime> strToDateTime(std::string_view text);

// An exact decimal number held as its canonical text: optional '-', digits, optional '.' and digits.
// The scale is kept as given ("12.50" stays "12.50"); equality compares the values.
class Decimal {
public:
    Decimal() = default;
    // Throws std::invalid_argument on anything but a plain decimal number.
    explicit Decimal(std::string_view text);
    // Accepts '.' or ',' as the decimal separator and surrounding blanks; no thousands separators.
    static std::optional<Decimal> parse(std::string_view text);
    static Decimal fromInt(std::int64_t value);
    // The shortest text that reads back as the same double.
    static Decimal fromDouble(double value);

    const std::string& str() const { return text_; }
    double toDouble() const;
    // Rounded half to even, as the platform rounds; nullopt when it does not fit.
    std::optional<std::int64_t> toInt64() const;
    bool isZero() const;
    bool isNegative() const { return !text_.empty() && text_[0] == '-'; }

    bool operator==(const Decimal& other) const;

private:
    std::string text_ = "0";
};

// The platform's default text of a number: no trailing zeros, decimal comma ("12,5", "0,29", "100").
std::string decimalToStr(const Decimal& value);
// FloatToStr: up to 15 significant digits, decimal comma, exponent form for very large or small values.
std::string floatToStr(double value);

} // namespace text
