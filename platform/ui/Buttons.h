#pragma once
// Buttons and tool bars. A push button takes the focus when clicked (so the edit being left commits)
// and can end a modal form with its modal result; speed and tool buttons never take the focus, as on
// the platform, which is why handlers clear the form's active control before they read the edits.
#include "platform/ui/Control.h"

#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace ui {

class Button : public QPushButton, public Control {
public:
    Button(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    // Set on the form before OnClick runs; a modal form then closes with it.
    int ModalResult = mrNone;
    void SetDefault(bool isDefault) { setDefault(isDefault); }

    // The form's modal result (when set), then OnClick; errors reach the caller.
    void Click() override;

private:
    std::string caption_;
};

class SpeedButton : public QToolButton, public Control {
public:
    SpeedButton(QWidget* parent, std::string_view name, std::string_view caption = {}, std::string_view hint = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    void SetFlat(bool flat) { setAutoRaise(flat); }
    // A picture from a file, or none.
    void SetGlyph(std::string_view path);
    // Buttons of one group index stay down one at a time.
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    void SetGroupIndex(int group);
    int ModalResult = mrNone;

    void Click() override;

protected:
    SpeedButton(QWidget* parent, std::string className, ui::Kind kind, std::string_view name);

private:
    void init();
    std::string caption_;
};

enum class ToolButtonStyle { Button, Check, DropDown, Separator, Divider };

// A tool bar lays its visible controls out from left to right in the order they were made (or
// were put in with InsertAt, or raised to the end): buttons ButtonWidth by ButtonHeight (separators and dividers 8
// wide), other controls in their own width. A hidden control gives its place to the ones after it.
class ToolBar : public QWidget, public Control {
public:
    ToolBar(QWidget* parent, std::string_view name);

    int ButtonWidth() const { return buttonWidth_; }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonWidth(int width);
    void SetButtonHeight(int height);
    void SetShowCaptions(bool show) { showCaptions_ = show; }
    void Realign();

    // Puts a control at a place among the bar's controls (hidden ones counted, 0 the first), so a
    // descendant form can put its button before an inherited one; a control of another parent
    // moves onto the bar. An index out of range puts it last.
    void InsertAt(Control* control, int index);
    // The control's place on the bar; -1 when it is not on it.
    int IndexOf(const Control* control) const;
    int ControlCount() const { return static_cast<int>(ordered().size()); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar's child widgets in their order on the bar (the order of its children).
    std::vector<QWidget*> ordered() const;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool showCaptions_ = true;
    bool aligning_ = false;
};

class ToolButton : public SpeedButton {
public:
    ToolButton(QWidget* parent, std::string_view name, std::string_view caption = {},
               ToolButtonStyle style = ToolButtonStyle::Button);

    ToolButtonStyle Style() const { return style_; }
    void SetStyle(ToolButtonStyle style);
    bool IsSeparator() const { return style_ == ToolButtonStyle::Separator || style_ == ToolButtonStyle::Divider; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolButtonStyle style_;
};

} // namespace ui
