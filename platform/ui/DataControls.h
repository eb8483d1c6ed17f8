#pragma once
// Data-aware controls bound to a field of a db::DataSource (edit, button edit, memo, check box with
// its checked and unchecked values, combo box with optional stored values, date edit, label), and
// the lookup combo over a list source (plain, or data-aware writing the chosen key into its field).
// Typing puts the data set into edit state (when its source allows); the text reaches the field when
// the focus leaves (before the exit handler runs) or when the data set posts.
#include "platform/ui/DataLink.h"
#include "platform/ui/StdControls.h"

#include <QAction>

namespace ui {

namespace detail {
// Asks the link to go into editing from a key or a click: errors go to the application's handler.
bool startEditing(Object* sender, FieldDataLink& link);
// A key that would change the text of an editor whose row cannot go into editing is refused with a beep.
bool refuseUneditable(bool changes, bool readOnly, Object* sender, FieldDataLink& link, int& key);
bool refuseUneditable(bool changes, bool readOnly, Object* sender, FieldDataLink& link, char32_t& key);
// A character that changes an edit's text: typed text, Backspace, Ctrl+V, Ctrl+X.
bool changesText(char32_t key);
} // namespace detail

// What every data-aware control has: its source and field, and the link that shows the field
// (load) and writes the control's value into it (commit).
template <class Base> class DataAware : public Base {
public:
    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }
    void formDestroying() override {
        Base::formDestroying();
        link_.Orphan();
    }

protected:
    template <class... A>
    explicit DataAware(A&&... args)
        : Base(std::forward<A>(args)...),
          link_({[this] { load(); }, [this] { commit(); }, [this] { stateChanged(); }}) {}
    // The most-derived constructor binds the field once the control can show it.
    void bind(db::DataSource* source, std::string_view field) {
        link_.SetFieldName(field);
        link_.SetDataSource(source);
    }
    virtual void load() {}
    virtual void commit() {}
    virtual void stateChanged() {}
    // Runs write(field) when there is a field and its row is in editing or can be put into it.
    template <class W> void writeField(W write) {
        db::Field* f = link_.Field();
        if (f && (link_.Editing() || link_.Edit())) write(*f);
    }

    FieldDataLink link_;
};

// The data-aware text editors: a key that would change the text of a row that cannot be edited is
// refused with a beep, typing puts the row into editing, and leaving writes the text into the field
// (a refused text keeps the focus) before the exit handler runs.
template <class Base> class DataAwareText : public DataAware<Base> {
public:
    void DoExit() override {
        try {
            this->link_.UpdateRecord();
        } catch (...) {
            refused();
            this->keepFocus();
            throw;
        }
        exited();
        Base::DoExit();
    }

protected:
    using DataAware<Base>::DataAware;
    bool keyDown(int& key, ShiftState shift) override {
        if (Base::keyDown(key, shift)) return true;
        return detail::refuseUneditable(key == vk::Delete, this->isReadOnly(), this, this->link_, key);
    }
    bool keyPress(char32_t& key) override {
        if (Base::keyPress(key)) return true;
        return detail::refuseUneditable(changes(key), this->isReadOnly(), this, this->link_, key);
    }
    void userEdited() override {
        if (!this->link_.Editing()) detail::startEditing(this, this->link_);
        this->link_.Modified();
        Base::userEdited();
    }
    virtual bool changes(char32_t key) const { return detail::changesText(key); }
    // A refused text is selected, for the clerk to type over it.
    virtual void refused() { this->selectAll(); }
    // Left without a change: the field's own text again.
    virtual void exited() {
        if (!this->link_.IsModified()) this->load();
    }
};

class DBEdit : public DataAwareText<Edit> {
public:
    DBEdit(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    // The control's own read-only flag (the field may be read-only anyway).
    void SetReadOnly(bool readOnly) override;

protected:
    DBEdit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name);
    void load() override;
    void commit() override;
    void stateChanged() override { updateReadOnly(); }
    void updateReadOnly();

    bool ownReadOnly_ = false;
};

class DBButtonEdit : public DBEdit {
public:
    using ButtonEvent = std::function<void(Object* sender, int buttonIndex)>;
    DBButtonEdit(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    ButtonEvent OnButtonClick;
    void ButtonClick(int buttonIndex = 0);

protected:
    bool keyDown(int& key, ShiftState shift) override;

private:
    QAction* button_ = nullptr;
};

class DBMemo : public DataAwareText<Memo> {
public:
    DBMemo(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

protected:
    void load() override;
    void commit() override;
    void stateChanged() override { setReadOnly(!link_.CanModify()); }
    // Enter is a line break in a memo; a refused text keeps its caret; leaving reloads nothing.
    bool changes(char32_t key) const override { return detail::changesText(key) || key == 13; }
    void refused() override {}
    void exited() override {}
};

// Checked when the field's text is one of ValueChecked (";" separates several, letter case aside).
class DBCheckBox : public DataAware<CheckBox> {
public:
    DBCheckBox(QWidget* parent, std::string_view name, std::string_view caption = {}, db::DataSource* source = nullptr,
               std::string_view field = {});

    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";
    void SetValues(std::string checked, std::string unchecked);

    // Shows the state and runs OnClick; writes the field too while its data set is being edited.
    void SetChecked(bool checked) override;

protected:
    void userToggled() override;
    void load() override;
    void commit() override;
};

// Items shown; Values (when given) are what the field stores for each item.
class DBComboBox : public DataAware<ComboBox> {
public:
    DBComboBox(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    std::vector<std::string> Values() const { return values_; }
    void SetValues(const std::vector<std::string>& values);

    void DoExit() override;

protected:
    void userChanged() override;
    void load() override;
    void commit() override;
    void stateChanged() override { SetReadOnly(!link_.CanModify()); }

private:
    std::vector<std::string> values_;
};

// Values (when given) are what the field stores for each item, else the item's caption.
class DBRadioGroup : public DataAware<RadioGroup> {
public:
    DBRadioGroup(QWidget* parent, std::string_view name, std::string_view caption = {},
                 db::DataSource* source = nullptr, std::string_view field = {});

    std::vector<std::string> Values() const { return values_; }
    void SetValues(const std::vector<std::string>& values);

    // Shows the item and runs OnClick; writes the field too while its data set is being edited.
    void SetItemIndex(int index) override;

protected:
    void userChose(int index) override;
    void load() override;
    void commit() override;

private:
    std::string valueOf(int index) const;
    std::vector<std::string> values_;
};

class DBDateEdit : public DataAwareText<DateEdit> {
public:
    DBDateEdit(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

protected:
    void load() override;
    void commit() override;
    void stateChanged() override { setReadOnly(!link_.CanModify()); }
};

// Shows a field's text.
class DBText : public DataAware<Label> {
public:
    DBText(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

protected:
    void load() override;
};

// A combo box whose items are the rows of a list source: it shows ListField (the first of several
// ";" names) and stands for the row's KeyField value. Choosing a row, by the user or by code, makes
// it the list data set's current row.
class LookupCombo : public ComboBox {
public:
    LookupCombo(QWidget* parent, std::string_view name);

    db::DataSource* ListSource() const { return list_.Source(); }
    void SetListSource(db::DataSource* source);
    std::string KeyField;
    std::string ListField;
    void SetFields(std::string keyField, std::string listField);

    // Null when no row is chosen.
    db::Variant KeyValue() const;
    // Runs no handler; a value that no row has clears the choice.
    virtual void SetKeyValue(const db::Variant& value);
    // Reads the rows of the list source again.
    void RefreshList();

    void formDestroying() override;

protected:
    LookupCombo(QWidget* parent, std::string className, std::string_view name);
    void userChanged() override;
    // The row chosen (-1 for none) is now current in the list data set.
    void locate(int row);
    // The rows were read again.
    virtual void listRefreshed() {}

    std::vector<db::Variant> keys_;

private:
    void init();
    SourceSubscription list_;
};

// A lookup combo that writes the chosen key into its own field.
class DBLookupCombo : public DataAware<LookupCombo> {
public:
    DBLookupCombo(QWidget* parent, std::string_view name, db::DataSource* source = nullptr,
                  std::string_view field = {});

protected:
    void userChanged() override;
    void load() override;
    void commit() override;
    void stateChanged() override { SetReadOnly(!link_.CanModify()); }
    // The field's value is chosen again among the new rows.
    void listRefreshed() override { load(); }
};

} // namespace ui
