#pragma once

#include "platform/db/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace db {

// The kind of a column or of a bound parameter, as data-aware controls and grids look at it.
enum class FieldType { Unknown, String, Memo, Integer, LargeInt, Float, Decimal, Boolean, Date, Time, DateTime, Blob };

// One named parameter of a query. Binding a value also fixes the type it travels as: dates and
// date-times go typed, blobs as bytes, everything else as text whose type the server infers from
// where the parameter stands (as the host's database converted implicitly). An empty text travels
// as Null, as the host's database has it.
class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    FieldType DataType() const { return type_; }
    // False until a value (Null included) was assigned; opening with an unbound parameter raises.
    bool Bound() const { return bound_; }
    bool IsNull() const { return value_.isNull(); }
    const Variant& Value() const { return value_; }

    void AsString(std::string_view v) { set(FieldType::String, std::string(v)); }
    void AsInteger(std::int64_t v) { set(FieldType::Integer, v); }
    void AsLargeInt(std::int64_t v) { set(FieldType::LargeInt, v); }
    void AsFloat(double v) { set(FieldType::Float, v); }
    void AsDecimal(const Decimal& v) { set(FieldType::Decimal, v); }
    void AsBoolean(bool v) { set(FieldType::Boolean, v); }
    void AsDate(DateTime v);
    void AsDateTime(DateTime v) { set(FieldType::DateTime, v); }
    void AsBlob(Blob v) { set(FieldType::Blob, std::move(v)); }
    // Any value; the type follows the value (Null keeps the type the parameter had).
    void AsVariant(const Variant& v);
    // Binds Null, typed as given (or as it was).
    void Clear(FieldType type = FieldType::Unknown);

    std::string AsString() const { return value_.toString(); }
    std::int64_t AsInteger() const { return value_.toInt(); }
    double AsFloat() const { return value_.toDouble(); }
    DateTime AsDateTime() const { return value_.toDateTime(); }
    const Variant& AsVariant() const { return value_; }

private:
    void set(FieldType type, Variant v) {
        type_ = type;
        value_ = std::move(v);
        bound_ = true;
    }
    std::string name_;
    FieldType type_ = FieldType::Unknown;
    Variant value_;
    bool bound_ = false;
};

// The parameters of one SQL text in order of first appearance; names match without regard to case.
class Params {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    Param& operator[](int index);
    const Param& operator[](int index) const;
    // Raises db::Error naming the parameter when there is none of that name.
    Param& ParamByName(std::string_view name);
    Param* FindParam(std::string_view name);
    const Param* FindParam(std::string_view name) const;
    std::vector<Param>::iterator begin() { return items_.begin(); }
    std::vector<Param>::iterator end() { return items_.end(); }

    // Replaces the list by these names, keeping the values of the names that remain.
    void Rebuild(const std::vector<std::string>& names);

private:
    std::vector<Param> items_;
};

} // namespace db
