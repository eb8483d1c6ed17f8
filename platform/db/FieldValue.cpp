#include "platform/db/FieldValue.h"

namespace db {

text::FieldValue ToFieldValue(const Variant& v) {
    switch (v.type()) {
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return text::Decimal::fromInt(v.toBool() ? 1 : 0);
    case VarType::Integer:
    case VarType::Float:
    case VarType::Decimal:
        return v.toDecimal();
    case VarType::DateTime:
        return v.toDateTime();
    case VarType::String:
    case VarType::Blob:
        break;
    }
    return v.toString();
}

} // namespace db
