#pragma once

// A field value as a report reads it from its rows. Numbers stay exact decimal text so that sums
// of money never pass through a binary float; dates are ISO text "yyyy-mm-dd[ hh:mm:ss]".

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace report {

// A report that cannot be produced as designed (an unknown field, a file that cannot be written).
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    enum class Kind { Null, Number, Text, DateTime, Bytes };

    Value() = default;
    static Value null() { return {}; }
    // Plain decimal text: optional '-', digits, optional '.' and digits. Throws ReportError otherwise.
    static Value number(std::string_view decimalText);
    static Value integer(std::int64_t v);
    static Value text(std::string v);
    // "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"
    static Value dateTime(std::string isoText);
    static Value dateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static Value bytes(std::string raw);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    // The value as held: decimal text, the text itself, ISO date text, raw bytes; "" for Null.
    const std::string& raw() const { return raw_; }

    bool operator==(const Value&) const = default;

private:
    Value(Kind kind, std::string raw) : kind_(kind), raw_(std::move(raw)) {}
    Kind kind_ = Kind::Null;
    std::string raw_;
};

// Exact sum of two plain decimal texts ("12.50" + "0.29" = "12.79"); the scale is the larger one.
std::string addDecimal(std::string_view a, std::string_view b);
bool isDecimalText(std::string_view text);

} // namespace report
