#include "platform/report/DisplayFormat.h"

#include "platform/text/Format.h"

#include <optional>

namespace report {

namespace {

std::optional<text::DateTime> dateOf(const Value& v) {
    return text::strToDateTime(v.raw());
}

} // namespace

std::string plainText(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Bytes:
        return {};
    case Value::Kind::Text:
        return value.raw();
    case Value::Kind::Number:
        return text::FloatToStr(text::Decimal(value.raw()));
    case Value::Kind::DateTime:
        if (auto d = dateOf(value)) return text::DateTimeToStr(*d);
        return value.raw();
    }
    return {};
}

Formatter displayFormat(std::string mask) {
    return [mask = std::move(mask)](const Value& v) -> std::string {
        switch (v.kind()) {
        case Value::Kind::Number:
            return text::FormatFloat(mask, text::Decimal(v.raw()));
        case Value::Kind::DateTime:
            if (auto d = dateOf(v)) return text::FormatDateTime(mask, *d);
            return v.raw();
        default:
            return plainText(v);
        }
    };
}

Formatter editMask(std::string mask) {
    std::string pattern = mask, blank = " ";
    if (auto a = mask.find(';'); a != std::string::npos) {
        pattern = mask.substr(0, a);
        if (auto b = mask.find(';', a + 1); b != std::string::npos && b + 1 < mask.size())
            blank = mask.substr(b + 1, 1);
    }
    return [pattern, blank](const Value& v) -> std::string {
        if (v.isNull()) return {};
        const std::string value = plainText(v);
        std::string out;
        std::size_t next = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            char m = pattern[i];
            if (m == '\\' && i + 1 < pattern.size()) {
                out += pattern[++i];
            } else if (std::string_view("09#LlAaCc").find(m) != std::string_view::npos) {
                if (next < value.size())
                    out += value[next++];
                else
                    out += blank;
            } else if (m == '!' || m == '>' || m == '<') {
                // case and blank-handling switches of the mask language print nothing
            } else {
                out += m;
            }
        }
        return out;
    };
}

} // namespace report
