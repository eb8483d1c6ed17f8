#pragma once
// What every control of a form has, whatever Qt widget stands for it: the platform's class name and
// kind, the name (also the widget's objectName), position and alignment in its parent, visibility,
// hint, colour, pop-up menu, and the focus and key events with the platform's order: exit handlers
// run when the focus leaves (data-aware controls write their field first), enter handlers when it
// arrives, key-down before key-press.
#include "platform/ui/Object.h"

#include <QPointer>
#include <QRect>

class QWidget;

namespace ui {

class Form;
class PopupMenu;

// The kind of a control. Data-aware controls are of the kind of their plain counterpart and say
// IsDataAware(); ClassName() tells the exact class.
enum class Kind {
    Label,
    Edit,
    MaskEdit,
    DateEdit,
    ButtonEdit,
    Memo,
    CheckBox,
    RadioButton,
    RadioGroup,
    ComboBox,
    LookupCombo,
    SpinEdit,
    Button,
    SpeedButton,
    ToolButton,
    ToolBar,
    Panel,
    GroupBox,
    Bevel,
    PageControl,
    TabSheet,
    ProgressBar,
    Image,
    Grid,
    GridView,
    DBGrid,
    Other,
};

class Control : public Object {
public:
    // `self` is the widget the control is; the name becomes its objectName.
    Control(QWidget* self, std::string className, ui::Kind kind, std::string_view name = {});
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* widget() const { return self_; }
    std::string ClassName() const override { return className_; }
    // For a form whose control stands for another class of the platform (a TcxTextEdit drawn as an Edit).
    void SetClassName(std::string className) { className_ = std::move(className); }
    ui::Kind kind() const { return kind_; }
    virtual bool IsDataAware() const { return false; }
    // Multi-line editors keep the Enter key for themselves.
    virtual bool IsMultiLine() const { return false; }
    // Controls that run OnDblClick themselves (grids: on a row, not on a header).
    virtual bool HandlesDoubleClick() const { return false; }

    std::string Name() const override;
    void SetName(std::string_view name);

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    // Position and size in the parent's client area, in pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    ui::Align Align() const { return align_; }
    void SetAlign(ui::Align align);
    ui::Anchors Anchors() const { return anchors_; }
    void SetAnchors(ui::Anchors anchors);

    // The control's own visibility (true for a visible control on a hidden form).
    bool Visible() const;
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const;
    virtual void SetEnabled(bool enabled);

    std::string Hint() const { return hint_; }
    void SetHint(std::string_view hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);

    ui::Color Color() const { return color_; }
    virtual void SetColor(ui::Color color);
    ui::Font Font() const { return font_; }
    void SetFont(const ui::Font& font);

    bool TabStop() const;
    void SetTabStop(bool tabStop);

    // The mouse pointer over the control.
    ui::Cursor Cursor() const { return cursor_; }
    void SetCursor(ui::Cursor cursor);

    ui::PopupMenu* PopupMenu() const;
    void SetPopupMenu(ui::PopupMenu* menu);

    // The form the control sits in, and the control it sits in (null directly on the form).
    Form* ParentForm() const;
    Control* Parent() const;

    bool Focused() const;
    bool CanFocus() const;
    // The platform's SetFocus: the controls that lose the focus run their exit handlers first, and an
    // error there reaches the caller with the focus where it was.
    void SetFocus();

    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;
    KeyPressEvent OnKeyPress;

    // What clicking the control does (OnClick); errors reach the caller, as when code clicks.
    virtual void Click();

    // Focus steps, run by the form as the focus moves. DoExit: data-aware controls write their
    // field, then OnExit runs. AllowExit false keeps the focus (a value out of range).
    virtual void DoEnter();
    virtual void DoExit();
    virtual bool AllowExit() { return true; }
    // The widget that takes the focus for the control.
    virtual QWidget* focusTarget() const { return self_; }
    // Where aligned children go, in the widget's coordinates.
    virtual QRect clientRect() const;
    // Objects of the control that are no widgets of their own (a grid view's columns).
    virtual void collectObjects(std::vector<Object*>&) const {}
    // The form is going away: let go of everything outside it (data sources), touch nothing.
    virtual void formDestroying() {}

    // The control a widget is or belongs to (the nearest one up to its window); null for none.
    static Control* of(const QWidget* widget);
    // The control and the controls it sits in, innermost first.
    static std::vector<Control*> chainOf(const QWidget* widget);
    // The controls that sit directly in `container`, in their order (the platform's Controls[]);
    // widgets of the layer that are no controls of their own (a tab widget's page stack) are looked
    // through, windows left out.
    static std::vector<Control*> childrenOf(const QWidget* container);

protected:
    // Key events before the widget sees them; true when the key was used up.
    virtual bool keyDown(int& key, ShiftState shift);
    virtual bool keyPress(char32_t& key);
    void applyColor();
    // Takes the focus back without running enter or exit handlers (a refused value).
    void keepFocus();

private:
    friend class EventRouter;
    QWidget* self_;
    std::string className_;
    ui::Kind kind_;
    ui::Align align_ = ui::Align::None;
    ui::Anchors anchors_ = akLeft | akTop;
    ui::Color color_ = clDefault;
    ui::Font font_;
    bool fontSet_ = false;
    std::string hint_;
    bool showHint_ = true;
    ui::Cursor cursor_ = ui::Cursor::Default;
    QPointer<QObject> popup_; // a ui::PopupMenu
};

} // namespace ui
