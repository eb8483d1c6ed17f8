#include "platform/report/Value.h"

#include "platform/text/DecimalMath.h"

#include <algorithm>
#include <cstdio>

namespace report {

bool isDecimalText(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    return digits > 0 && i == t.size();
}

Value Value::number(std::string_view decimalText) {
    if (!isDecimalText(decimalText)) throw ReportError("Valor numérico inválido: \"" + std::string(decimalText) + "\"");
    return Value(Kind::Number, std::string(decimalText));
}

Value Value::integer(std::int64_t v) {
    return Value(Kind::Number, std::to_string(v));
}
Value Value::text(std::string v) {
    return Value(Kind::Text, std::move(v));
}
Value Value::dateTime(std::string isoText) {
    return Value(Kind::DateTime, std::move(isoText));
}
Value Value::bytes(std::string raw) {
    return Value(Kind::Bytes, std::move(raw));
}

Value Value::dateTime(int year, int month, int day, int hour, int minute, int second) {
    char buf[32];
    if (hour == 0 && minute == 0 && second == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return Value(Kind::DateTime, buf);
}

std::string addDecimal(std::string_view a, std::string_view b) {
    if (!isDecimalText(a) || !isDecimalText(b))
        throw ReportError("Soma de valores não numéricos: \"" + std::string(a) + "\" e \"" + std::string(b) + "\"");
    return (text::Decimal(a) + text::Decimal(b)).str();
}

} // namespace report
