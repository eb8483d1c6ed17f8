#pragma once
// The form base: a top-level window with its controls, as the platform's forms are. Caption, size
// and position; Show, ShowModal (returns the modal result), Close (with OnCloseQuery and OnClose and
// its close action), Hide, Release; an owner that destroys it; OnCreate, OnShow, OnActivate,
// OnClose, OnCloseQuery, OnDestroy; key preview; the active control; its pop-up menu and main menu;
// the components it holds by name; the translation tables that relabel it.
//
// Create forms with CreateForm<F>(owner, args...) (or application().CreateForm<F>(...)): it runs the
// creation step (OnCreate) once the most derived constructor has finished, as the platform does.
// Destroy them with Free() or Release(), or through their owner, so OnDestroy runs while the
// descendant is still whole.
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace i18n {
class Table;
}

namespace ui {

class PopupMenu;
class MainMenu;
class Translator;

class Form : public QWidget, public Component {
public:
    explicit Form(Component* owner, std::string_view name = {});
    ~Form() override;

    // The class name of the most derived form ("TF_Erro"), unless set otherwise.
    std::string ClassName() const override;
    void SetClassName(std::string className) { className_ = std::move(className); }
    void SetName(std::string name) override;

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const;
    void SetCaption(std::string_view caption);

    // Outer position and size on the screen.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int width) { SetWidth(width); }
    void SetClientHeight(int height) { SetHeight(height); }

    FormPosition Position() const { return position_; }
    void SetPosition(FormPosition position) { position_ = position; }
    ui::BorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(ui::BorderStyle style);
    unsigned BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(unsigned icons);
    ui::WindowState WindowState() const;
    void SetWindowState(ui::WindowState state);

    ui::Color Color() const { return color_; }
    void SetColor(ui::Color color);
    ui::Font Font() const { return font_; }
    void SetFont(const ui::Font& font);

    // With key preview the form's key events run before the focused control sees the key.
    bool KeyPreview = false;

    ui::PopupMenu* PopupMenu() const;
    void SetPopupMenu(ui::PopupMenu* menu);
    ui::MainMenu* Menu() const { return menu_; }

    // Lifecycle.
    void Show();
    // Shows the form modally and returns its modal result; raises when the form is already visible.
    int ShowModal();
    // Modal: ends the modal loop with mrCancel (the loop then asks OnCloseQuery and runs OnClose).
    // Otherwise asks OnCloseQuery, runs OnClose and does what its action says (hide by default).
    // Errors of those handlers reach the caller.
    void Close();
    void Hide();
    // Frees the form once the messages that are waiting have run.
    void Release();
    // Runs OnCloseQuery; false when it refuses.
    bool CloseQuery();
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible);
    bool Modal() const { return modal_; }
    void BringToFront();

    int ModalResult() const { return modalResult_; }
    // In a modal form a result other than mrNone ends the modal loop.
    void SetModalResult(int result);

    // The control that has (or, while the form is hidden, will get) the focus.
    Control* ActiveControl() const;
    // Null commits the focused editor and runs its exit handlers; errors reach the caller.
    void SetActiveControl(Control* control);
    // Moves the focus to the next (or previous) control in tab order, as the platform's
    // next-dialog-control request does.
    void SelectNext(bool forward = true);

    // Every object of the form by name (controls, menus and their items, grid views and columns,
    // owned components), without regard to case; null when there is none.
    Object* FindComponent(std::string_view name) const;
    template <class T> T* Find(std::string_view name) const { return dynamic_cast<T*>(FindComponent(name)); }
    // Every object of the form in the order they were made.
    std::vector<Object*> Objects() const;

    // A translation table for the form: its rows relabel the form's components now and whenever
    // the table's language changes. A component whose text differs from the table's Portuguese
    // text when the table is added (relabelled by a descendant) keeps its own text.
    void AddTranslation(const i18n::Table& table);

    NotifyEvent OnCreate;
    NotifyEvent OnShow;
    NotifyEvent OnHide;
    NotifyEvent OnActivate;
    NotifyEvent OnDeactivate;
    NotifyEvent OnDestroy;
    NotifyEvent OnResize;
    CloseEvent OnClose;
    CloseQueryEvent OnCloseQuery;
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;
    KeyPressEvent OnKeyPress;

    // The creation step (OnCreate through the dispatcher); CreateForm runs it. Runs once.
    void DoCreate();
    bool Created() const { return created_; }

    // The form a widget belongs to, or null.
    static Form* of(const QWidget* widget);
    // From the end of the form's show until it hides. A window is visible, and modal, while its show
    // handlers still run, and a handler that lets messages run (ProcessMessages) hands control to
    // whatever waits for the window before the form is ready: a viewer's lock comes after them.
    // The window carries it as its property kShownProperty too, for a host that holds no ui::Form.
    bool Shown() const { return shown_; }
    static constexpr const char* kShownProperty = "formShown";

protected:
    void BeforeDestruction() override;
    // The show step, before the window appears: runs OnShow. A base that overrides it runs it as a
    // step and may finish the window's state there, before the user can reach the window.
    virtual void DoShow();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class EventRouter;
    friend class MainMenu;
    friend class Control;
    void closeModal();
    void placeOnScreen();
    void applyBorder();
    // Focus bookkeeping of the router.
    void focusMoved(QWidget* now);
    bool moveFocus(Control* target, bool propagate);
    bool moveFocusTo(QWidget* to, bool propagate);
    void restoreFocus(QWidget* widget);
    void forgetFocus(QWidget* widget);
    bool runExits(const std::vector<Control*>& leaving, bool propagate);
    void runEnters(const std::vector<Control*>& entering, bool propagate);

    std::string className_;
    FormPosition position_ = FormPosition::Designed;
    ui::BorderStyle borderStyle_ = ui::BorderStyle::Sizeable;
    unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    ui::Color color_ = clBtnFace;
    ui::Font font_;
    QPointer<QObject> popup_; // a ui::PopupMenu
    ui::MainMenu* menu_ = nullptr;
    bool created_ = false;
    bool destroyed_ = false;
    bool placed_ = false;
    bool shown_ = false;
    void setShown(bool shown);
    bool modal_ = false;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<QWidget> focus_; // the form's own idea of its focused widget
    // focus_ was chosen while the form was hidden and has not been entered yet: it is entered when
    // the focus lands on it, and never exited before that.
    bool enterPending_ = false;
    int focusSuppressed_ = 0;
    bool exiting_ = false;    // exit handlers of a move the user made are running
    bool redirected_ = false; // one of them moved the focus itself
    std::vector<std::unique_ptr<Translator>> translators_;
};

template <class F, class... Args> F* CreateForm(Component* owner, Args&&... args) {
    auto* form = new F(owner, std::forward<Args>(args)...);
    form->DoCreate();
    return form;
}

template <class F, class... Args> F* Application::CreateForm(Args&&... args) {
    return ui::CreateForm<F>(this, std::forward<Args>(args)...);
}

} // namespace ui
