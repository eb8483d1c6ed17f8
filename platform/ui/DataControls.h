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

class DBEdit : public Edit {
public:
    DBEdit(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    // The control's own read-only flag (the field may be read-only anyway).
    void SetReadOnly(bool readOnly) override;
    FieldDataLink& link() { return link_; }

    // Writes the text into the field (a refused text keeps the focus here and raises), shows the
    // field's text again, then runs OnExit.
    void DoExit() override;
    void formDestroying() override { link_.Orphan(); }

protected:
    DBEdit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name);
    bool keyDown(int& key, ShiftState shift) override;
    bool keyPress(char32_t& key) override;
    void userEdited() override;
    virtual void load();
    virtual void commit();
    void updateReadOnly();

    FieldDataLink link_;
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

class DBMemo : public Memo {
public:
    DBMemo(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }

    void DoExit() override;
    void formDestroying() override { link_.Orphan(); }

protected:
    bool keyDown(int& key, ShiftState shift) override;
    bool keyPress(char32_t& key) override;
    void userEdited() override;

private:
    void load();
    FieldDataLink link_;
    bool loading_ = false;
};

// Checked when the field's text is one of ValueChecked (";" separates several, letter case aside).
class DBCheckBox : public CheckBox {
public:
    DBCheckBox(QWidget* parent, std::string_view name, std::string_view caption = {}, db::DataSource* source = nullptr,
               std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }

    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";
    void SetValues(std::string checked, std::string unchecked);

    // Shows the state and runs OnClick; writes the field too while its data set is being edited.
    void SetChecked(bool checked) override;
    void formDestroying() override { link_.Orphan(); }

protected:
    void userToggled() override;

private:
    void load();
    void write();
    FieldDataLink link_;
};

// Items shown; Values (when given) are what the field stores for each item.
class DBComboBox : public ComboBox {
public:
    DBComboBox(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }

    std::vector<std::string> Values() const { return values_; }
    void SetValues(const std::vector<std::string>& values);

    void DoExit() override;
    void formDestroying() override { link_.Orphan(); }

protected:
    void userChanged() override;

private:
    void load();
    void commit();
    FieldDataLink link_;
    std::vector<std::string> values_;
};

// Values (when given) are what the field stores for each item, else the item's caption.
class DBRadioGroup : public RadioGroup {
public:
    DBRadioGroup(QWidget* parent, std::string_view name, std::string_view caption = {},
                 db::DataSource* source = nullptr, std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }

    std::vector<std::string> Values() const { return values_; }
    void SetValues(const std::vector<std::string>& values);

    // Shows the item and runs OnClick; writes the field too while its data set is being edited.
    void SetItemIndex(int index) override;
    void formDestroying() override { link_.Orphan(); }

protected:
    void userChose(int index) override;

private:
    std::string valueOf(int index) const;
    void load();
    void write();
    FieldDataLink link_;
    std::vector<std::string> values_;
};

class DBDateEdit : public DateEdit {
public:
    DBDateEdit(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }

    void DoExit() override;
    void formDestroying() override { link_.Orphan(); }

protected:
    bool keyDown(int& key, ShiftState shift) override;
    bool keyPress(char32_t& key) override;
    void userEdited() override;

private:
    void load();
    FieldDataLink link_;
};

// Shows a field's text.
class DBText : public Label {
public:
    DBText(QWidget* parent, std::string_view name, db::DataSource* source = nullptr, std::string_view field = {});

    bool IsDataAware() const override { return true; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    void formDestroying() override { link_.Orphan(); }

private:
    FieldDataLink link_;
};

// A combo box whose items are the rows of a list source: it shows ListField (the first of several
// ";" names) and stands for the row's KeyField value. Choosing a row, by the user or by code, makes
// it the list data set's current row.
class LookupCombo : public ComboBox {
public:
    LookupCombo(QWidget* parent, std::string_view name);
    ~LookupCombo() override;

    db::DataSource* ListSource() const { return listSource_; }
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
    db::DataSource* listSource_ = nullptr;
    int listHandle_ = 0;
    int listFreeHandle_ = 0;
    std::shared_ptr<LookupCombo*> token_;
};

// A lookup combo that writes the chosen key into its own field.
class DBLookupCombo : public LookupCombo {
public:
    DBLookupCombo(QWidget* parent, std::string_view name, db::DataSource* source = nullptr,
                  std::string_view field = {});

    bool IsDataAware() const override { return true; }
    db::DataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(std::string_view field) { link_.SetFieldName(field); }
    db::Field* Field() const { return link_.Field(); }
    FieldDataLink& link() { return link_; }

    void formDestroying() override;

protected:
    void userChanged() override;
    // The field's value is chosen again among the new rows.
    void listRefreshed() override { load(); }

private:
    void load();
    FieldDataLink link_;
};

} // namespace ui
