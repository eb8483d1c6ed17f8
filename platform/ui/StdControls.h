#pragma once
// The platform's standard controls over Qt widgets: labels, edits (plain, masked, date, with a
// button), memos, check boxes, radio buttons and groups, combo boxes and spin edits. Each is the Qt
// widget itself (so tests and screenshots find it by objectName) and a Control. Events keep the
// platform's order: what the user does runs through the dispatcher; what code does (SetChecked,
// SetItemIndex, SetText) runs the handlers directly, so their errors reach that code.
#include "platform/text/PlatformText.h"
#include "platform/ui/Control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;

namespace ui {

// "&Sair" as shown by a widget without mnemonics: "Sair" ("&&" stays one "&").
std::string withoutAccelerator(std::string_view caption);

class Label : public QLabel, public Control {
public:
    Label(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    void SetWordWrap(bool wrap);
    void SetAlignment(ui::Alignment alignment);
    void SetTransparent(bool transparent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fit();
    std::string caption_;
    bool autoSize_ = true;
};

// A label at (left, top) of its parent, as forms lay out their captions.
Label* NewLabel(QWidget* parent, std::string_view name, std::string_view caption, int left, int top);

enum class CharCase { Normal, Upper, Lower };

class Edit : public QLineEdit, public Control {
public:
    Edit(QWidget* parent, std::string_view name);

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    virtual std::string Text() const;
    // Sets the text and runs OnChange when it changed.
    virtual void SetText(std::string_view text);
    void Clear() { SetText({}); }
    bool ReadOnly() const { return isReadOnly(); }
    virtual void SetReadOnly(bool readOnly);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    ui::CharCase CharCase() const { return charCase_; }
    void SetCharCase(ui::CharCase charCase) { charCase_ = charCase; }
    // Shows this character for every one typed (0: the text itself).
    void SetPasswordChar(char32_t ch);
    // Takes only the digits 0 to 9 (the platform's NumbersOnly); whatever else comes is refused.
    void SetNumbersOnly(bool numbersOnly);
    void SetAlignment(ui::Alignment alignment);
    void SelectAll() { selectAll(); }
    // True once the user typed since the text was last set.
    bool Modified() const { return isModified(); }

    NotifyEvent OnChange;

protected:
    Edit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name);
    // The user changed the text (typing, pasting).
    virtual void userEdited();
    void setTextQuietly(std::string_view text);

private:
    void init();
    ui::CharCase charCase_ = ui::CharCase::Normal;
    int maxLength_ = 0;
};

// An edit with the platform's edit mask: "!99/99/9999;1;_" (mask; 1 keeps the literals in Text; the
// blank character).
class MaskEdit : public Edit {
public:
    MaskEdit(QWidget* parent, std::string_view name, std::string_view editMask = {});

    std::string EditMask() const { return editMask_; }
    void SetEditMask(std::string_view mask);
    // With "save literals" off, the typed characters only.
    std::string Text() const override;
    // The text as shown, literals and blanks included.
    std::string EditText() const;

protected:
    MaskEdit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name);

private:
    std::string editMask_;
    std::vector<bool> literal_; // per shown position
    bool saveLiterals_ = true;
    char blank_ = '_';
};

// A date box ("dd/mm/yyyy") with a calendar button; empty means no date.
class DateEdit : public MaskEdit {
public:
    DateEdit(QWidget* parent, std::string_view name);

    // Nothing while the box is empty; raises std::invalid_argument on a text that is no date.
    std::optional<text::DateTime> Date() const;
    bool IsEmpty() const;
    // Shows the date and runs OnChange when it changed.
    void SetDate(std::optional<text::DateTime> date);
    void ClearDate() { SetDate(std::nullopt); }

    // Leaving with a text that is no date raises, the focus staying in the box.
    void DoExit() override;

private:
    void popupCalendar();
    QAction* button_ = nullptr;
};

// An edit with a button at its right; F3 presses it too.
class ButtonEdit : public Edit {
public:
    using ButtonEvent = std::function<void(Object* sender, int buttonIndex)>;

    ButtonEdit(QWidget* parent, std::string_view name);

    ButtonEvent OnButtonClick;
    // Runs OnButtonClick; errors reach the caller.
    void ButtonClick(int buttonIndex = 0);
    void SetButtonVisible(bool visible);

protected:
    bool keyDown(int& key, ShiftState shift) override;

private:
    QAction* button_ = nullptr;
};

class Memo : public QPlainTextEdit, public Control {
public:
    Memo(QWidget* parent, std::string_view name);

    bool IsMultiLine() const override { return true; }
    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    // Lines joined with CR LF, as the platform's memo text.
    std::string Text() const;
    void SetText(std::string_view text);
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(std::string_view line);
    int LineCount() const;
    void Clear() { SetText({}); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void SetWordWrap(bool wrap);
    void SetBorderless(bool borderless);

    NotifyEvent OnChange;

protected:
    Memo(QWidget* parent, std::string className, std::string_view name);
    virtual void userEdited();
    // Shows a text without running OnChange.
    void setTextQuietly(std::string_view text);

private:
    void init();
    bool settingText_ = false;
};

class CheckBox : public QCheckBox, public Control {
public:
    CheckBox(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    bool Checked() const { return isChecked(); }
    // Changing the state runs OnClick, as the platform's check box does.
    virtual void SetChecked(bool checked);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

protected:
    CheckBox(QWidget* parent, std::string className, std::string_view name, std::string_view caption);
    virtual void userToggled();
    void nextCheckState() override;

private:
    void init();
    std::string caption_;
    bool readOnly_ = false;
};

class RadioButton : public QRadioButton, public Control {
public:
    RadioButton(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    bool Checked() const { return isChecked(); }
    // Checking runs OnClick.
    void SetChecked(bool checked);

private:
    std::string caption_;
};

class RadioGroup : public QGroupBox, public Control {
public:
    RadioGroup(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(const std::vector<std::string>& items);
    void AddItem(std::string_view item);
    int ItemIndex() const { return itemIndex_; }
    // A new index runs OnClick, as when the user chooses.
    virtual void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The button of an item.
    QRadioButton* Button(int index) const;

    QWidget* focusTarget() const override;

protected:
    RadioGroup(QWidget* parent, std::string className, std::string_view name, std::string_view caption);
    virtual void userChose(int index);
    // Shows the item as chosen without running OnClick; false when it already was.
    bool showIndex(int index);

private:
    void init();
    void rebuild();
    std::string caption_;
    std::vector<std::string> items_;
    std::vector<QRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool readOnly_ = false;
};

enum class ComboStyle { DropDown, DropDownList };

class ComboBox : public QComboBox, public Control {
public:
    ComboBox(QWidget* parent, std::string_view name);

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    void AddItem(std::string_view item);
    void ClearItems();
    int ItemIndex() const { return currentIndex(); }
    // Code that chooses runs no handler, as on the platform.
    virtual void SetItemIndex(int index);
    std::string Text() const;
    virtual void SetText(std::string_view text);
    ComboStyle Style() const { return style_; }
    void SetStyle(ComboStyle style);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The width of the list that drops down (the box's own width when narrower).
    void SetDropDownWidth(int width);

    NotifyEvent OnChange;
    NotifyEvent OnSelect;

protected:
    ComboBox(QWidget* parent, std::string className, ui::Kind kind, std::string_view name);
    virtual void userChanged();
    void showPopup() override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void init();
    ComboStyle style_ = ComboStyle::DropDown;
    bool readOnly_ = false;
};

class SpinEdit : public QSpinBox, public Control {
public:
    SpinEdit(QWidget* parent, std::string_view name);

    int Value() const { return value(); }
    // Runs OnChange when the value changed.
    void SetValue(int value);
    void SetMinValue(int v) { setMinimum(v); }
    void SetMaxValue(int v) { setMaximum(v); }
    void SetIncrement(int v) { setSingleStep(v); }

    NotifyEvent OnChange;
};

} // namespace ui
