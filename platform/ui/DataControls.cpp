#include "platform/ui/DataControls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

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

// A character that changes an edit's text: typed text, Backspace, Ctrl+V, Ctrl+X.
bool changesText(char32_t key) {
    return key >= 32 || key == 8 || key == 22 || key == 24;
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

// Asks the link to go into editing from a key or a click: errors go to the application's handler.
bool startEditing(Object* sender, FieldDataLink& link) {
    bool ok = false;
    dispatch(sender, [&] { ok = link.Edit(); });
    return ok;
}

// A key that would change the text of an editor whose row cannot go into editing is refused with a beep.
template <class Key> bool refuseUneditable(bool changes, bool readOnly, Object* sender, FieldDataLink& link, Key& key) {
    if (!changes || readOnly || startEditing(sender, link)) return false;
    dialogs().Beep();
    key = 0;
    return true;
}

} // namespace

// ---- DBEdit ----

DBEdit::DBEdit(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DBEdit(parent, "TDBEdit", ui::Kind::Edit, name) {
    link_.SetFieldName(field);
    link_.SetDataSource(source);
}

DBEdit::DBEdit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name)
    : Edit(parent, std::move(className), kind, name),
      link_({[this] { load(); }, [this] { commit(); }, [this] { updateReadOnly(); }}) {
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
    db::Field* f = link_.Field();
    if (!f) return;
    if (!link_.Editing() && !link_.Edit()) return;
    f->AsString(Text());
}

bool DBEdit::keyDown(int& key, ShiftState shift) {
    if (Edit::keyDown(key, shift)) return true;
    return refuseUneditable(key == vk::Delete, isReadOnly(), this, link_, key);
}

bool DBEdit::keyPress(char32_t& key) {
    if (Edit::keyPress(key)) return true;
    return refuseUneditable(changesText(key), isReadOnly(), this, link_, key);
}

void DBEdit::userEdited() {
    if (!link_.Editing()) startEditing(this, link_);
    link_.Modified();
    Edit::userEdited();
}

void DBEdit::DoExit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        selectAll();
        keepFocus();
        throw;
    }
    if (!link_.IsModified()) load();
    Edit::DoExit();
}

// ---- DBButtonEdit ----

DBButtonEdit::DBButtonEdit(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : DBEdit(parent, "TcxDBButtonEdit", ui::Kind::ButtonEdit, name) {
    button_ = addAction(detail::ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, [this] { dispatch(this, [this] { ButtonClick(0); }); });
    link_.SetFieldName(field);
    link_.SetDataSource(source);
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
    : Memo(parent, "TDBMemo", name), link_({[this] { load(); },
                                            [this] {
                                                db::Field* f = link_.Field();
                                                if (!f) return;
                                                if (!link_.Editing() && !link_.Edit()) return;
                                                f->AsString(Text());
                                            },
                                            [this] { setReadOnly(!link_.CanModify()); }}) {
    link_.SetFieldName(field);
    link_.SetDataSource(source);
}

void DBMemo::load() {
    db::Field* f = link_.Field();
    setTextQuietly(f ? f->AsString() : std::string());
    setReadOnly(!link_.CanModify());
}

bool DBMemo::keyDown(int& key, ShiftState shift) {
    if (Memo::keyDown(key, shift)) return true;
    return refuseUneditable(key == vk::Delete, isReadOnly(), this, link_, key);
}

bool DBMemo::keyPress(char32_t& key) {
    if (Memo::keyPress(key)) return true;
    return refuseUneditable(changesText(key) || key == 13, isReadOnly(), this, link_, key);
}

void DBMemo::userEdited() {
    if (!link_.Editing()) startEditing(this, link_);
    link_.Modified();
    Memo::userEdited();
}

void DBMemo::DoExit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        keepFocus();
        throw;
    }
    Memo::DoExit();
}

// ---- DBCheckBox ----

DBCheckBox::DBCheckBox(QWidget* parent, std::string_view name, std::string_view caption, db::DataSource* source,
                       std::string_view field)
    : CheckBox(parent, "TDBCheckBox", name, caption), link_({[this] { load(); }, [this] { write(); }, {}}) {
    link_.SetFieldName(field);
    link_.SetDataSource(source);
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
            if (sameText(v, t)) checked = true;
    }
    QSignalBlocker block(this);
    setChecked(checked);
}

void DBCheckBox::write() {
    db::Field* f = link_.Field();
    if (!f) return;
    if (!link_.Editing() && !link_.Edit()) return;
    f->AsString(splitList(isChecked() ? ValueChecked : ValueUnchecked).front());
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
    : RadioGroup(parent, "TDBRadioGroup", name, caption), link_({[this] { load(); }, [this] { write(); }, {}}) {
    link_.SetFieldName(field);
    link_.SetDataSource(source);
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

void DBRadioGroup::write() {
    db::Field* f = link_.Field();
    if (!f) return;
    if (!link_.Editing() && !link_.Edit()) return;
    const std::string v = valueOf(ItemIndex());
    if (v.empty())
        f->Clear();
    else
        f->AsString(v);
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
    : ComboBox(parent, "TDBComboBox", ui::Kind::ComboBox, name),
      link_({[this] { load(); }, [this] { commit(); }, [this] { SetReadOnly(!link_.CanModify()); }}) {
    link_.SetFieldName(field);
    link_.SetDataSource(source);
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
    db::Field* f = link_.Field();
    if (!f) return;
    if (!link_.Editing() && !link_.Edit()) return;
    if (values_.empty()) {
        f->AsString(Text());
    } else {
        const int i = ItemIndex();
        f->AsString(i >= 0 && i < static_cast<int>(values_.size()) ? values_[static_cast<size_t>(i)] : std::string());
    }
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
    : DateEdit(parent, name), link_({[this] { load(); },
                                     [this] {
                                         db::Field* f = link_.Field();
                                         if (!f) return;
                                         if (!link_.Editing() && !link_.Edit()) return;
                                         const auto d = Date();
                                         if (d)
                                             f->AsDateTime(*d);
                                         else
                                             f->Clear();
                                     },
                                     [this] { setReadOnly(!link_.CanModify()); }}) {
    SetClassName("TDBDateEdit");
    link_.SetFieldName(field);
    link_.SetDataSource(source);
}

void DBDateEdit::load() {
    db::Field* f = link_.Field();
    setTextQuietly(f && !f->IsNull() ? text::dateToStr(f->AsDateTime()) : std::string());
    setReadOnly(!link_.CanModify());
}

bool DBDateEdit::keyDown(int& key, ShiftState shift) {
    if (DateEdit::keyDown(key, shift)) return true;
    return refuseUneditable(key == vk::Delete, isReadOnly(), this, link_, key);
}

bool DBDateEdit::keyPress(char32_t& key) {
    if (DateEdit::keyPress(key)) return true;
    return refuseUneditable(changesText(key), isReadOnly(), this, link_, key);
}

void DBDateEdit::userEdited() {
    if (!link_.Editing()) startEditing(this, link_);
    link_.Modified();
    DateEdit::userEdited();
}

void DBDateEdit::DoExit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        selectAll();
        keepFocus();
        throw;
    }
    if (!link_.IsModified()) load();
    DateEdit::DoExit();
}

// ---- DBText ----

DBText::DBText(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : Label(parent, name, " "), link_({[this] {
                                           db::Field* f = link_.Field();
                                           SetCaption(f ? f->AsString() : std::string());
                                       },
                                       {},
                                       {}}) {
    SetClassName("TDBText");
    SetAutoSize(false);
    link_.SetFieldName(field);
    link_.SetDataSource(source);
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

LookupCombo::~LookupCombo() {
    if (token_) *token_ = nullptr;
}

void LookupCombo::formDestroying() {
    if (token_) *token_ = nullptr;
    token_.reset();
    listSource_ = nullptr;
    listHandle_ = 0;
    listFreeHandle_ = 0;
}

void LookupCombo::SetListSource(db::DataSource* source) {
    if (source == listSource_) return;
    if (listSource_ && listHandle_) listSource_->RemoveListener(listHandle_);
    if (listSource_ && listFreeHandle_) listSource_->RemoveFreeListener(listFreeHandle_);
    if (token_) *token_ = nullptr;
    token_.reset();
    listHandle_ = 0;
    listFreeHandle_ = 0;
    listSource_ = source;
    if (listSource_) {
        token_ = std::make_shared<LookupCombo*>(this);
        std::weak_ptr<LookupCombo*> weak = token_;
        listHandle_ = listSource_->AddListener([weak](db::DataEvent e, const db::Field*) {
            auto t = weak.lock();
            if (!t || !*t) return;
            if (e == db::DataEvent::ActiveChanged || e == db::DataEvent::DataSetChanged ||
                e == db::DataEvent::RecordChanged)
                (*t)->RefreshList();
        });
        // A list source that goes first leaves an empty list, not a dangling pointer.
        listFreeHandle_ = listSource_->AddFreeListener([weak](db::DataSource&) {
            auto t = weak.lock();
            if (!t || !*t) return;
            LookupCombo* self = *t;
            self->LookupCombo::formDestroying(); // the list only, not a descendant's own field
            self->RefreshList();
        });
    }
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
    db::Query* q = listSource_ ? listSource_->DataSet() : nullptr;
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
    SetItemIndex(index);    listRefreshed();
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
    db::Query* q = listSource_ ? listSource_->DataSet() : nullptr;
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) return;
    if (q->RecNo() != row + 1) q->SetRecNo(row + 1);
}

void LookupCombo::userChanged() {
    dispatch(this, [this] { locate(currentIndex()); });
    ComboBox::userChanged();
}

// ---- DBLookupCombo ----

DBLookupCombo::DBLookupCombo(QWidget* parent, std::string_view name, db::DataSource* source, std::string_view field)
    : LookupCombo(parent, "TDBLookupComboBox", name), link_({[this] { load(); },
                                                             [this] {
                                                                 db::Field* f = link_.Field();
                                                                 if (!f) return;
                                                                 if (!link_.Editing() && !link_.Edit()) return;
                                                                 f->AsVariant(KeyValue());
                                                             },
                                                             [this] { SetReadOnly(!link_.CanModify()); }}) {
    link_.SetFieldName(field);
    link_.SetDataSource(source);
}

void DBLookupCombo::formDestroying() {
    LookupCombo::formDestroying();
    link_.Orphan();
}

void DBLookupCombo::load() {
    db::Field* f = link_.Field();
    SetKeyValue(f ? f->AsVariant() : db::Variant());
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
