#include "platform/db/Field.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"

namespace db {

namespace {

const DateTime kZeroDate = text::makeDateTime(1899, 12, 30);

} // namespace

Field::Field(Query& owner, int index, std::string name, FieldType type, int size, unsigned typeOid)
    : owner_(&owner), index_(index), name_(std::move(name)), type_(type), size_(size), typeOid_(typeOid) {}

const Variant& Field::AsVariant() const {
    return owner_->currentValue(index_);
}
const Variant& Field::OldValue() const {
    return owner_->oldValue(index_);
}
bool Field::BlobModified() const {
    return owner_->blobModified(index_);
}
bool Field::IsNull() const {
    return AsVariant().isNull();
}

std::string Field::AsString() const {
    return textOf(AsVariant());
}

std::string Field::textOf(const Variant& v) const {
    if (v.isNull()) return {};
    switch (type_) {
    case FieldType::Date:
        return text::dateToStr(v.toDateTime());
    case FieldType::Time:
        return text::timeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

std::string Field::DisplayText() const {
    return DisplayTextOf(AsVariant());
}

std::string Field::DisplayTextOf(const Variant& v) const {
    if (v.isNull()) return {};
    if (!displayFormat_.empty()) {
        // A value the mask cannot take (a text in a numeric column) shows as it is, never raises in a paint.
        try {
            switch (type_) {
            case FieldType::Integer:
            case FieldType::LargeInt:
            case FieldType::Float:
            case FieldType::Decimal:
                return text::FormatFloat(displayFormat_, v.toDecimal());
            case FieldType::Date:
            case FieldType::Time:
            case FieldType::DateTime:
                return text::FormatDateTime(displayFormat_, v.toDateTime());
            default:
                break;
            }
        } catch (const std::exception&) {
        }
    }
    return textOf(v);
}

std::int64_t Field::AsInteger() const {
    const Variant& v = AsVariant();
    return v.isNull() ? 0 : v.toInt();
}

double Field::AsFloat() const {
    const Variant& v = AsVariant();
    return v.isNull() ? 0.0 : v.toDouble();
}

Decimal Field::AsDecimal() const {
    const Variant& v = AsVariant();
    return v.isNull() ? Decimal() : v.toDecimal();
}

DateTime Field::AsDateTime() const {
    const Variant& v = AsVariant();
    return v.isNull() ? kZeroDate : v.toDateTime();
}

bool Field::AsBoolean() const {
    const Variant& v = AsVariant();
    return v.isNull() ? false : v.toBool();
}

Blob Field::AsBlob() const {
    return AsVariant().toBlob();
}

// A value written into the field takes the column's kind; an empty text makes it Null, as the host's
// database keeps no empty texts.
Variant Field::convert(const Variant& v) const {
    if (v.isNull()) return v;
    if (v.type() == VarType::String && v.get<std::string>()->empty() && type_ != FieldType::Blob) return Variant();
    switch (type_) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        return v.toInt();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Decimal:
        return v.toDecimal();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Date:
        return DateTime(std::chrono::floor<std::chrono::days>(v.toDateTime()));
    case FieldType::Time: {
        const DateTime t = v.toDateTime();
        return kZeroDate + (t - std::chrono::floor<std::chrono::days>(t));
    }
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::Blob:
        return v.toBlob();
    }
    return v;
}

void Field::AsVariant(const Variant& v) {
    owner_->requireEditing(name_.c_str());
    owner_->setValue(index_, convert(v));
}

void Field::AsString(std::string_view v) {
    AsVariant(Variant(v));
}
void Field::AsInteger(std::int64_t v) {
    AsVariant(Variant(static_cast<long long>(v)));
}
void Field::AsFloat(double v) {
    AsVariant(Variant(v));
}
void Field::AsDecimal(const Decimal& v) {
    AsVariant(Variant(v));
}
void Field::AsDateTime(DateTime v) {
    AsVariant(Variant(v));
}
void Field::AsBoolean(bool v) {
    AsVariant(Variant(v));
}
void Field::AsBlob(Blob v) {
    AsVariant(Variant(std::move(v)));
}
void Field::Clear() {
    AsVariant(Variant());
}

} // namespace db
