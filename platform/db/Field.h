#pragma once

#include "platform/db/Params.h"
#include "platform/db/Variant.h"

#include <string>

namespace db {

class Query;

// One column of an open query, read and written on the query's current row. A Field belongs to its
// query; a reference to it stays valid while the query stays open.
class Field {
public:
    Field(Query& owner, int index, std::string name, FieldType type, int size, unsigned typeOid);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Query& DataSet() const { return *owner_; }
    int Index() const { return index_; }
    // Upper case, as the host reports column names.
    const std::string& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    // Declared length of a text column, precision of a numeric one, 0 when the server gives none.
    int Size() const { return size_; }
    unsigned TypeOid() const { return typeOid_; }

    bool IsNull() const;
    // The platform text: decimal comma, "dd/mm/yyyy" (time only when not midnight), "" for Null.
    std::string AsString() const;
    std::int64_t AsInteger() const;
    std::int64_t AsLargeInt() const { return AsInteger(); }
    double AsFloat() const;
    Decimal AsDecimal() const;
    DateTime AsDateTime() const;
    bool AsBoolean() const;
    Blob AsBlob() const;
    const Variant& AsVariant() const;
    const Variant& Value() const { return AsVariant(); }
    // The value the row had when it was read from the database (Null for a row being inserted).
    const Variant& OldValue() const;
    // A blob column written since the row was read (or inserted).
    bool BlobModified() const;

    // Writing needs the query in edit or insert state; the value is converted to the column's kind
    // (a text "12,50" for a numeric column, "15/01/2024" for a date); an empty text makes it Null.
    void AsString(std::string_view v);
    void AsInteger(std::int64_t v);
    void AsLargeInt(std::int64_t v) { AsInteger(v); }
    void AsFloat(double v);
    void AsDecimal(const Decimal& v);
    void AsDateTime(DateTime v);
    void AsBoolean(bool v);
    void AsBlob(Blob v);
    void AsVariant(const Variant& v);
    void Value(const Variant& v) { AsVariant(v); }
    void Clear();

    // How grids show the field: a FormatFloat mask for a number, a FormatDateTime one for a date
    // or time; empty shows AsString. Kept while the query reopens with the same columns.
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string format) { displayFormat_ = std::move(format); }
    // The edit mask a grid's editor of the field types through ("!99/99/0000;1;_"); empty for none.
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string mask) { editMask_ = std::move(mask); }
    // The caption of the field's column where it has none of its own; the field name unless set.
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? name_ : displayLabel_; }
    void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
    // The text a grid shows for the current row: the display format applied to the value, or
    // AsString without one (or for a kind the mask does not apply to); "" for Null.
    std::string DisplayText() const;
    // The same for any value of the column (another row's, as grids read them).
    std::string DisplayTextOf(const Variant& value) const;

private:
    friend class Query;
    Variant convert(const Variant& v) const;
    std::string textOf(const Variant& v) const;
    Query* owner_;
    int index_;
    std::string name_;
    FieldType type_;
    int size_;
    unsigned typeOid_;
    std::string displayFormat_;
    std::string editMask_;
    std::string displayLabel_;
};

} // namespace db
