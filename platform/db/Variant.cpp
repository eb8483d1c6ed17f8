#include "platform/db/Variant.h"

#include "platform/db/Error.h"

#include <charconv>
#include <cmath>

namespace db {

namespace {

const char* typeName(VarType t) {
    switch (t) {
    case VarType::Null:
        return "Null";
    case VarType::Boolean:
        return "Boolean";
    case VarType::Integer:
        return "Integer";
    case VarType::Float:
        return "Double";
    case VarType::Decimal:
        return "Decimal";
    case VarType::String:
        return "String";
    case VarType::DateTime:
        return "Date";
    case VarType::Blob:
        return "Blob";
    }
    return "?";
}

[[noreturn]] void cannotConvert(VarType from, const char* to) {
    throw Error(std::string("Could not convert variant of type (") + typeName(from) + ") into type (" + to + ")");
}

// Days since 30/12/1899, the host's date-time number.
const DateTime kEpoch = text::makeDateTime(1899, 12, 30);

double toDays(DateTime t) {
    return std::chrono::duration<double, std::ratio<86400>>(t - kEpoch).count();
}

DateTime fromDays(double days) {
    return kEpoch + std::chrono::microseconds(static_cast<std::int64_t>(std::llround(days * 86400e6)));
}

std::int64_t roundHalfEven(double v) {
    const double r = std::nearbyint(v); // the default rounding mode rounds half to even
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) throw Error("Integer overflow");
    return static_cast<std::int64_t>(r);
}

} // namespace

std::string Variant::toString() const {
    switch (type()) {
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return std::get<bool>(v_) ? "True" : "False";
    case VarType::Integer:
        return std::to_string(std::get<std::int64_t>(v_));
    case VarType::Float:
        return text::floatToStr(std::get<double>(v_));
    case VarType::Decimal:
        return text::decimalToStr(std::get<Decimal>(v_));
    case VarType::String:
        return std::get<std::string>(v_);
    case VarType::DateTime:
        return text::dateTimeToStr(std::get<DateTime>(v_));
    case VarType::Blob:
        return std::get<Blob>(v_).bytes;
    }
    return {};
}

std::int64_t Variant::toInt() const {
    switch (type()) {
    case VarType::Boolean:
        return std::get<bool>(v_) ? 1 : 0;
    case VarType::Integer:
        return std::get<std::int64_t>(v_);
    case VarType::Float:
        return roundHalfEven(std::get<double>(v_));
    case VarType::Decimal: {
        auto v = std::get<Decimal>(v_).toInt64();
        if (!v) throw Error("Integer overflow: " + std::get<Decimal>(v_).str());
        return *v;
    }
    case VarType::String: {
        const auto& s = std::get<std::string>(v_);
        auto d = Decimal::parse(s);
        if (!d) throw Error("'" + s + "' is not a valid integer value");
        return Variant(*d).toInt();
    }
    case VarType::DateTime:
        return roundHalfEven(toDays(std::get<DateTime>(v_)));
    default:
        cannotConvert(type(), "Integer");
    }
}

double Variant::toDouble() const {
    switch (type()) {
    case VarType::Boolean:
        return std::get<bool>(v_) ? 1 : 0;
    case VarType::Integer:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case VarType::Float:
        return std::get<double>(v_);
    case VarType::Decimal:
        return std::get<Decimal>(v_).toDouble();
    case VarType::String: {
        const auto& s = std::get<std::string>(v_);
        auto d = Decimal::parse(s);
        if (!d) throw Error("'" + s + "' is not a valid floating point value");
        return d->toDouble();
    }
    case VarType::DateTime:
        return toDays(std::get<DateTime>(v_));
    default:
        cannotConvert(type(), "Double");
    }
}

Decimal Variant::toDecimal() const {
    switch (type()) {
    case VarType::Boolean:
        return Decimal::fromInt(std::get<bool>(v_) ? 1 : 0);
    case VarType::Integer:
        return Decimal::fromInt(std::get<std::int64_t>(v_));
    case VarType::Float:
        return Decimal::fromDouble(std::get<double>(v_));
    case VarType::Decimal:
        return std::get<Decimal>(v_);
    case VarType::String: {
        const auto& s = std::get<std::string>(v_);
        auto d = Decimal::parse(s);
        if (!d) throw Error("'" + s + "' is not a valid floating point value");
        return *d;
    }
    default:
        cannotConvert(type(), "Decimal");
    }
}

DateTime Variant::toDateTime() const {
    switch (type()) {
    case VarType::DateTime:
        return std::get<DateTime>(v_);
    case VarType::Integer:
    case VarType::Float:
    case VarType::Decimal:
        return fromDays(toDouble());
    case VarType::String: {
        const auto& s = std::get<std::string>(v_);
        auto d = text::strToDateTime(s);
        if (!d) throw Error("'" + s + "' is not a valid date");
        return *d;
    }
    default:
        cannotConvert(type(), "Date");
    }
}

bool Variant::toBool() const {
    switch (type()) {
    case VarType::Boolean:
        return std::get<bool>(v_);
    case VarType::Integer:
        return std::get<std::int64_t>(v_) != 0;
    case VarType::Float:
        return std::get<double>(v_) != 0;
    case VarType::Decimal:
        return !std::get<Decimal>(v_).isZero();
    case VarType::String: {
        std::string s = std::get<std::string>(v_);
        for (auto& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (s == "TRUE" || s == "T" || s == "1" || s == "S") return true;
        if (s == "FALSE" || s == "F" || s == "0" || s == "N") return false;
        throw Error("'" + std::get<std::string>(v_) + "' is not a valid boolean value");
    }
    default:
        cannotConvert(type(), "Boolean");
    }
}

Blob Variant::toBlob() const {
    if (type() == VarType::Blob) return std::get<Blob>(v_);
    if (type() == VarType::Null) return {};
    return Blob{toString()};
}

bool Variant::operator==(const Variant& o) const {
    if (type() == o.type()) return v_ == o.v_;
    auto numeric = [](VarType t) {
        return t == VarType::Integer || t == VarType::Float || t == VarType::Decimal || t == VarType::Boolean;
    };
    if (numeric(type()) && numeric(o.type())) return toDecimal() == o.toDecimal();
    return false;
}

} // namespace db
