#pragma once
// Menus: items with captions, shortcuts, hints and click handlers, pop-up menus attached to a form
// or a control, and the form's main menu. A shortcut works while the focus is inside the control
// (or form) the menu is attached to; the innermost menu that has it wins, and only an enabled item
// answers it.
#include "platform/ui/Control.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Form;

// A key with its shift state, written as the platform writes shortcuts: "Ctrl+F", "Ins", "Esc",
// "Enter", "Alt+Enter", "Ctrl+Del", "F3", "Alt+F4".
class ShortCut {
public:
    ShortCut() = default;
    ShortCut(int key, ShiftState shift) : key_(key), shift_(shift) {}
    // Throws std::invalid_argument on a text that names no key.
    ShortCut(std::string_view text);
    ShortCut(const char* text) : ShortCut(std::string_view(text)) {}

    int Key() const { return key_; }
    ShiftState Shift() const { return shift_; }
    bool empty() const { return key_ == 0; }
    std::string Text() const;
    bool operator==(const ShortCut&) const = default;

private:
    int key_ = 0;
    ShiftState shift_ = 0;
};

class MenuItem : public QAction, public Object {
public:
    // A caption of "-" makes a separator.
    MenuItem(QObject* parent, std::string_view name, std::string_view caption = {}, ShortCut shortCut = {});

    std::string ClassName() const override { return "TMenuItem"; }
    std::string Name() const override { return objectName().toStdString(); }
    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    ui::ShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(ui::ShortCut shortCut);
    std::string Hint() const { return hint_; }
    void SetHint(std::string_view hint);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    bool IsSeparator() const { return isSeparator(); }

    // A sub-item (the item becomes a sub-menu).
    MenuItem* Add(std::string_view name, std::string_view caption = {}, ui::ShortCut shortCut = {});
    std::vector<MenuItem*> Items() const;

    NotifyEvent OnClick;
    // Runs OnClick; errors reach the caller.
    void Click();

    // The enabled item of this one or its sub-items that answers the shortcut, or null.
    MenuItem* FindShortCut(const ui::ShortCut& shortCut);

private:
    void updateText();
    std::string caption_;
    std::string hint_;
    ui::ShortCut shortCut_;
    QMenu* submenu_ = nullptr;
};

class PopupMenu : public QMenu, public Object {
public:
    PopupMenu(QWidget* parent, std::string_view name);

    std::string ClassName() const override { return "TPopupMenu"; }
    std::string Name() const override { return objectName().toStdString(); }

    MenuItem* Add(std::string_view name, std::string_view caption = {}, ui::ShortCut shortCut = {});
    std::vector<MenuItem*> Items() const;
    MenuItem* FindItem(std::string_view name) const;
    MenuItem* FindShortCut(const ui::ShortCut& shortCut) const;

    NotifyEvent OnPopup;
    // Shows the menu at a screen position.
    void Popup(int x, int y);
};

class MainMenu : public QMenuBar, public Control {
public:
    // Becomes the form's menu, at the top of its client area.
    MainMenu(Form* form, std::string_view name);

    MenuItem* Add(std::string_view name, std::string_view caption);
    std::vector<MenuItem*> Items() const;
    MenuItem* FindShortCut(const ui::ShortCut& shortCut) const;
};

} // namespace ui
