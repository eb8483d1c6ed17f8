#pragma once

#include "platform/text/PlatformText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace db {

using DateTime = text::DateTime;
using Decimal = text::Decimal;

// Raw bytes of a binary column, kept apart from text so they are never re-encoded.
struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

enum class VarType { Null, Boolean, Integer, Float, Decimal, String, DateTime, Blob };

// A value as the host's Variant holds it. Conversions follow the platform: texts are UTF-8, numbers
// and dates convert to and from their pt-BR texts, and a conversion that cannot be made raises db::Error.
class Variant {
public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : v_(v) {}
    Variant(int v) : v_(std::int64_t{v}) {}
    Variant(long v) : v_(std::int64_t{v}) {}
    Variant(long long v) : v_(std::int64_t{v}) {}
    Variant(unsigned v) : v_(std::int64_t{v}) {}
    Variant(unsigned long v) : v_(static_cast<std::int64_t>(v)) {}
    Variant(unsigned long long v) : v_(static_cast<std::int64_t>(v)) {}
    Variant(float v) : v_(double{v}) {}
    Variant(double v) : v_(v) {}
    Variant(Decimal v) : v_(std::move(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(DateTime v) : v_(v) {}
    Variant(Blob v) : v_(std::move(v)) {}

    static Variant Null() { return {}; }

    VarType type() const { return static_cast<VarType>(v_.index()); }
    bool isNull() const { return type() == VarType::Null; }

    // Null gives "" (empty text), as the platform's field texts do.
    std::string toString() const;
    std::int64_t toInt() const;
    double toDouble() const;
    Decimal toDecimal() const;
    DateTime toDateTime() const;
    bool toBool() const;
    Blob toBlob() const;

    // Same type and value (decimals compare by value); Null equals only Null.
    bool operator==(const Variant& other) const;

    template <class T> const T* get() const { return std::get_if<T>(&v_); }

private:
    std::variant<std::monostate, bool, std::int64_t, double, Decimal, std::string, DateTime, Blob> v_;
};

} // namespace db
