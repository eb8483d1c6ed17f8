#include "platform/db/Params.h"

#include "platform/db/Error.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>

namespace db {

void Param::AsDate(DateTime v) {
    set(FieldType::Date, DateTime(std::chrono::floor<std::chrono::days>(v)));
}

void Param::AsVariant(const Variant& v) {
    switch (v.type()) {
    case VarType::Null:
        Clear();
        return;
    case VarType::Boolean:
        set(FieldType::Boolean, v);
        return;
    case VarType::Integer:
        set(FieldType::Integer, v);
        return;
    case VarType::Float:
        set(FieldType::Float, v);
        return;
    case VarType::Decimal:
        set(FieldType::Decimal, v);
        return;
    case VarType::String:
        set(FieldType::String, v);
        return;
    case VarType::DateTime:
        set(FieldType::DateTime, v);
        return;
    case VarType::Blob:
        set(FieldType::Blob, v);
        return;
    }
}

void Param::Clear(FieldType type) {
    if (type != FieldType::Unknown) type_ = type;
    value_ = Variant();
    bound_ = true;
}

Param& Params::operator[](int index) {
    if (index < 0 || index >= Count()) throw Error("Parameter index out of range (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

const Param& Params::operator[](int index) const {
    return const_cast<Params&>(*this)[index];
}

Param& Params::ParamByName(std::string_view name) {
    if (auto* p = FindParam(name)) return *p;
    throw Error("Parameter '" + std::string(name) + "' not found");
}

Param* Params::FindParam(std::string_view name) {
    for (auto& p : items_)
        if (text::SameText(p.Name(), name)) return &p;
    return nullptr;
}

const Param* Params::FindParam(std::string_view name) const {
    return const_cast<Params&>(*this).FindParam(name);
}

void Params::Rebuild(const std::vector<std::string>& names) {
    std::vector<Param> next;
    next.reserve(names.size());
    for (const auto& n : names) {
        if (const auto* old = FindParam(n)) {
            Param kept = *old;
            next.push_back(std::move(kept));
        } else {
            next.emplace_back(n);
        }
    }
    items_ = std::move(next);
}

} // namespace db
