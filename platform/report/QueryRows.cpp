#include "platform/report/QueryRows.h"

#include "platform/db/Query.h"

#include <cstdio>

namespace report {

void QueryRows::first() {
    hasPrevious_ = behind_ = false;
    if (query_->UniDirectional) {
        // Read from its start: the rows before the current one are gone.
        query_->Close();
        query_->Open();
    } else if (!query_->Active()) {
        query_->Open();
    }
    if (!walking_) {
        if (!query_->UniDirectional) start_ = query_->GetBookmark();
        query_->DisableControls();
        walking_ = true;
    }
    query_->First();
}

void QueryRows::finished() {
    if (!walking_) return;
    walking_ = false;
    behind_ = false;
    if (query_->Active() && query_->BookmarkValid(start_)) query_->GotoBookmark(start_);
    query_->EnableControls();
}

void QueryRows::next() {
    if (behind_) {
        behind_ = false;
        return;
    }
    if (query_->UniDirectional && query_->Active() && !query_->Eof()) {
        previous_.resize(static_cast<size_t>(query_->FieldCount()));
        for (int i = 0; i < query_->FieldCount(); ++i)
            previous_[static_cast<size_t>(i)] = query_->Fields(i).AsVariant();
        hasPrevious_ = true;
    }
    query_->Next();
}

void QueryRows::prior() {
    if (!query_->UniDirectional) {
        query_->Prior();
    } else if (hasPrevious_) {
        behind_ = true;
    }
}

bool QueryRows::eof() const {
    if (behind_) return false;
    return !query_->Active() || query_->Eof();
}

const db::Variant& QueryRows::current(const db::Field& field) const {
    return behind_ ? previous_[static_cast<size_t>(field.Index())] : field.AsVariant();
}

bool QueryRows::hasField(std::string_view name) const {
    return query_->FindField(name) != nullptr;
}

std::string QueryRows::sourceName() const {
    return query_->Name.empty() ? "query" : query_->Name;
}

Value QueryRows::value(std::string_view name) const {
    db::Field* field = query_->FindField(name);
    if (!field) throw ReportError(sourceName() + ": campo \"" + std::string(name) + "\" não encontrado");
    if (!query_->Active()) return Value::null();
    const db::Variant& v = current(*field);
    switch (v.type()) {
    case db::VarType::Null:
        return Value::null();
    case db::VarType::Boolean:
        return Value::integer(*v.get<bool>() ? 1 : 0);
    case db::VarType::Integer:
        return Value::integer(*v.get<std::int64_t>());
    case db::VarType::Float:
        return Value::number(text::Decimal::fromDouble(*v.get<double>()).str());
    case db::VarType::Decimal:
        return Value::number(v.get<db::Decimal>()->str());
    case db::VarType::String:
        return Value::text(*v.get<std::string>());
    case db::VarType::DateTime: {
        auto p = text::splitDateTime(*v.get<db::DateTime>());
        return Value::dateTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
    }
    case db::VarType::Blob:
        return Value::bytes(v.get<db::Blob>()->bytes);
    }
    return Value::null();
}

} // namespace report
