#include "platform/ui/DataControls.h"

#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const auto semi = list.find(';', start);
        out.emplace_back(list.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return out;
}

bool isNumeric(const db::Variant& v) {
    return v.type() == db::VarType::Integer || v.type() == db::VarType::Decimal || v.type() == db::VarType::Float;
}

// Keys compare by value whatever their types (a key read as a decimal and a number given as an int).
bool sameKey(const db::Variant& a, const db::Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    try {
        if (isNumeric(a) || isNumeric(b)) return a.toDecimal() == b.toDecimal();
    } catch (const std::exception&) {
    }
    return a.toString() == b.toString();
}

} // namespace

namespace detail {

bool changesText(char32_t key) {
    return key >= 32 || key == 8 || key == 22 || key == 24;
}

bool startEditing(Object* sender, FieldDataLink& link) {
    bool ok = false;
    dispatch(sender, [&] { ok = link.Edit(); });
    return ok;
}

namespace {
template <class Key> bool refuse(bool changes, bool readOnly, Object* sender, FieldDataLink& link, Key& key) {
    if (!changes || readOnly || startEditing(sender, link)) return false;
    dialogs().Beep();
    key = 0;
    return true;
}
} // namespace

bool refuseUneditable(bool changes, bool readOnly, Object* sender, FieldDataLink& link, int& key) {
    return refuse(changes, readOnly, sender, link, key);
}

bool refuseUneditable(bool changes, bool readOnly, Object* sender, FieldDataLink& link, char32_t& key) {
    return refuse(changes, readOnly, sender, link, key);
}

} // namespace detail

using detail::startEditing;

// ---- DBEdit ----

DBEdit::DBEdit(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DBEdit(parent, "TDBEdit", ui::Kind::Edit, name) {
    bind(source, field);
}

DBEdit::DBEdit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name)
    : DataAwareText(parent, std::move(className), kind, name) {
    load();
}

void DBEdit::SetReadOnly(bool readOnly) {
    ownReadOnly_ = readOnly;
    link_.ReadOnly = readOnly;
    updateReadOnly();
}

void DBEdit::updateReadOnly() {
    setReadOnly(ownReadOnly_ || !link_.CanModify());
}

void DBEdit::load() {
    db::Field* f = link_.Field();
    setTextQuietly(f ? f->AsString() : std::string());
    if (f && MaxLength() == 0 && f->DataType() == db::FieldType::String && f->Size() > 0) setMaxLength(f->Size());
    updateReadOnly();
}

void DBEdit::commit() {
    writeField([this](db::Field& f) { f.AsString(Text()); });
}

// ---- DBButtonEdit ----

DBButtonEdit::DBButtonEdit(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DBEdit(parent, "TcxDBButtonEdit", ui::Kind::ButtonEdit, name) {
    button_ = addAction(detail::ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, [this] { dispatch(this, [this] { ButtonClick(0); }); });
    bind(source, field);
}

void DBButtonEdit::ButtonClick(int buttonIndex) {
    call(OnButtonClick, this, buttonIndex);
}

bool DBButtonEdit::keyDown(int& key, ShiftState shift) {
    if (key == vk::F3 && shift == 0) {
        if (Control::keyDown(key, shift)) return true;
        dispatch(this, [this] { ButtonClick(0); });
        return true;
    }
    return DBEdit::keyDown(key, shift);
}

// ---- DBMemo ----

DBMemo::DBMemo(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DataAwareText(parent, "TDBMemo", name) {
    bind(source, field);
}

void DBMemo::load() {
    db::Field* f = link_.Field();
    setTextQuietly(f ? f->AsString() : std::string());
    setReadOnly(!link_.CanModify());
}

void DBMemo::commit() {
    writeField([this](db::Field& f) { f.AsString(Text()); });
}

// ---- DBCheckBox ----

DBCheckBox::DBCheckBox(QWidget* parent, std::string_view name, std::string_view caption, db::DataSource* source,
                       std::string_view field)
    : DataAware(parent, "TDBCheckBox", name, caption) {
    bind(source, field);
}

void DBCheckBox::SetValues(std::string checked, std::string unchecked) {
    ValueChecked = std::move(checked);
    ValueUnchecked = std::move(unchecked);
    load();
}

void DBCheckBox::load() {
    db::Field* f = link_.Field();
    bool checked = false;
    if (f && !f->IsNull()) {
        const std::string t = f->AsString();
        for (const auto& v : splitList(ValueChecked))
            if (text::SameText(v, t)) checked = true;
    }
    QSignalBlocker block(this);
    setChecked(checked);
}

void DBCheckBox::commit() {
    writeField([this](db::Field& f) { f.AsString(splitList(isChecked() ? ValueChecked : ValueUnchecked).front()); });
}

void DBCheckBox::SetChecked(bool checked) {
    if (checked == isChecked()) return;
    {
        QSignalBlocker block(this);
        setChecked(checked);
    }
    if (link_.Editing()) {
        link_.Modified();
        link_.UpdateRecord();
    }
    Click();
}

void DBCheckBox::userToggled() {
    if (ReadOnly()) return;
    bool ok = false;
    dispatch(this, [&] {
        ok = link_.Edit();
        if (ok) {
            link_.Modified();
            link_.UpdateRecord();
        }
    });
    if (!ok) {
        load();
        dialogs().Beep();
        return;
    }
    dispatch(this, [this] { Click(); });
}

// ---- DBRadioGroup ----

DBRadioGroup::DBRadioGroup(QWidget* parent, std::string_view name, std::string_view caption, db::DataSource* source,
                           std::string_view field)
    : DataAware(parent, "TDBRadioGroup", name, caption) {
    bind(source, field);
}

void DBRadioGroup::SetValues(const std::vector<std::string>& values) {
    values_ = values;
    load();
}

std::string DBRadioGroup::valueOf(int index) const {
    if (index < 0) return {};
    const auto i = static_cast<size_t>(index);
    if (i < values_.size()) return values_[i];
    return i < Items().size() ? Items()[i] : std::string();
}

void DBRadioGroup::load() {
    db::Field* f = link_.Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const std::string t = f->AsString();
        for (int i = 0; i < static_cast<int>(Items().size()); ++i)
            if (valueOf(i) == t) index = i;
    }
    showIndex(index);
}

void DBRadioGroup::commit() {
    writeField([this](db::Field& f) {
        const std::string v = valueOf(ItemIndex());
        if (v.empty())
            f.Clear();
        else
            f.AsString(v);
    });
}

void DBRadioGroup::SetItemIndex(int index) {
    if (!showIndex(index)) return;
    if (link_.Editing()) {
        link_.Modified();
        link_.UpdateRecord();
    }
    Click();
}

void DBRadioGroup::userChose(int index) {
    if (ReadOnly() || index == ItemIndex()) {
        showIndex(ItemIndex());
        return;
    }
    if (!startEditing(this, link_)) {
        load();
        dialogs().Beep();
        return;
    }
    showIndex(index);
    bool ok = false;
    dispatch(this, [&] {
        link_.Modified();
        link_.UpdateRecord();
        ok = true;
    });
    if (!ok) {
        load();
        return;
    }
    dispatch(this, [this] { Click(); });
}

// ---- DBComboBox ----

DBComboBox::DBComboBox(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DataAware(parent, "TDBComboBox", ui::Kind::ComboBox, name) {
    bind(source, field);
}

void DBComboBox::SetValues(const std::vector<std::string>& values) {
    values_ = values;
    load();
}

void DBComboBox::load() {
    db::Field* f = link_.Field();
    const std::string t = f ? f->AsString() : std::string();
    if (!values_.empty()) {
        int index = -1;
        for (size_t i = 0; i < values_.size(); ++i)
            if (values_[i] == t) index = static_cast<int>(i);
        SetItemIndex(index);
    } else {
        SetText(t);
    }
}

void DBComboBox::commit() {
    writeField([this](db::Field& f) {
        if (values_.empty()) {
            f.AsString(Text());
        } else {
            const int i = ItemIndex();
            f.AsString(i >= 0 && i < static_cast<int>(values_.size()) ? values_[static_cast<size_t>(i)]
                                                                      : std::string());
        }
    });
}

void DBComboBox::userChanged() {
    if (!startEditing(this, link_)) {
        load();
        dialogs().Beep();
        return;
    }
    link_.Modified();
    if (!isEditable()) dispatch(this, [this] { link_.UpdateRecord(); });
    ComboBox::userChanged();
}

void DBComboBox::DoExit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        keepFocus();
        throw;
    }
    ComboBox::DoExit();
}

// ---- DBDateEdit ----

DBDateEdit::DBDateEdit(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DataAwareText(parent, name) {
    SetClassName("TDBDateEdit");
    bind(source, field);
}

void DBDateEdit::load() {
    db::Field* f = link_.Field();
    setTextQuietly(f && !f->IsNull() ? text::dateToStr(f->AsDateTime()) : std::string());
    setReadOnly(!link_.CanModify());
}

void DBDateEdit::commit() {
    writeField([this](db::Field& f) {
        if (const auto d = Date())
            f.AsDateTime(*d);
        else
            f.Clear();
    });
}

// ---- DBText ----

DBText::DBText(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DataAware(parent, name, " ") {
    SetClassName("TDBText");
    SetAutoSize(false);
    bind(source, field);
}

void DBText::load() {
    // As shown: the field's display format applies.
    db::Field* f = link_.Field();
    SetCaption(f ? f->DisplayText() : std::string());
}

// ---- LookupCombo ----

LookupCombo::LookupCombo(QWidget* parent, std::string_view name)
    : ComboBox(parent, "TDBLookupComboBox", ui::Kind::LookupCombo, name) {
    init();
}

LookupCombo::LookupCombo(QWidget* parent, std::string className, std::string_view name)
    : ComboBox(parent, std::move(className), ui::Kind::LookupCombo, name) {
    init();
}

void LookupCombo::init() {
    SetStyle(ComboStyle::DropDownList);
}

void LookupCombo::formDestroying() {
    list_.Orphan();
}

void LookupCombo::SetListSource(db::DataSource* source) {
    if (source == ListSource()) return;
    // A list source that goes first leaves an empty list, not a dangling pointer.
    list_.Subscribe(
        source,
        [this](db::DataEvent e, const db::Field*) {
            if (e == db::DataEvent::ActiveChanged || e == db::DataEvent::DataSetChanged ||
                e == db::DataEvent::RecordChanged)
                RefreshList();
        },
        [this] { RefreshList(); });
    RefreshList();
}

void LookupCombo::SetFields(std::string keyField, std::string listField) {
    KeyField = std::move(keyField);
    ListField = std::move(listField);
    RefreshList();
}

void LookupCombo::RefreshList() {
    const db::Variant current = KeyValue();
    keys_.clear();
    std::vector<std::string> items;
    db::Query* q = ListSource() ? ListSource()->DataSet() : nullptr;
    if (q && q->Active() && !KeyField.empty()) {
        db::Field* key = q->FindField(KeyField);
        const auto names = splitList(ListField.empty() ? KeyField : ListField);
        db::Field* shown = q->FindField(names.front());
        if (key && shown) {
            const int n = q->RecordCount();
            for (int r = 0; r < n; ++r) {
                keys_.push_back(q->CellValue(r, key->Index()));
                items.push_back(q->CellText(r, shown->Index()));
            }
        }
    }
    SetItems(items);
    int index = -1;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (sameKey(keys_[i], current)) index = static_cast<int>(i);
    SetItemIndex(index);
    listRefreshed();
}

db::Variant LookupCombo::KeyValue() const {
    const int i = currentIndex();
    return i >= 0 && i < static_cast<int>(keys_.size()) ? keys_[static_cast<size_t>(i)] : db::Variant();
}

void LookupCombo::SetKeyValue(const db::Variant& value) {
    int index = -1;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (sameKey(keys_[i], value)) {
            index = static_cast<int>(i);
            break;
        }
    SetItemIndex(index);
    locate(index);
}

void LookupCombo::locate(int row) {
    db::Query* q = ListSource() ? ListSource()->DataSet() : nullptr;
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) return;
    if (q->RecNo() != row + 1) q->SetRecNo(row + 1);
}

void LookupCombo::userChanged() {
    dispatch(this, [this] { locate(currentIndex()); });
    ComboBox::userChanged();
}

// ---- DBLookupCombo ----

DBLookupCombo::DBLookupCombo(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DataAware(parent, "TDBLookupComboBox", name) {
    bind(source, field);
}

void DBLookupCombo::load() {
    db::Field* f = link_.Field();
    SetKeyValue(f ? f->AsVariant() : db::Variant());
}

void DBLookupCombo::commit() {
    writeField([this](db::Field& f) { f.AsVariant(KeyValue()); });
}

void DBLookupCombo::userChanged() {
    if (!startEditing(this, link_)) {
        load();
        dialogs().Beep();
        return;
    }
    link_.Modified();
    dispatch(this, [this] {
        locate(currentIndex());
        link_.UpdateRecord();
    });
    ComboBox::userChanged();
}

} // namespace ui
