#include "platform/ui/Form.h"

#include "platform/text/Strings.h"
#include "platform/ui/Align.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Ownership.h"
#include "platform/ui/Style.h"
#include "platform/ui/Translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace ui {

// Routes what the platform gives forms and controls before Qt's widgets see it: menu shortcuts,
// the form's key preview, the controls' key events, pop-up menus and double clicks; and turns
// Qt's focus changes into the forms' enter and exit steps.
class EventRouter : public QObject {
public:
    static void install() {
        // A plug-in can be unloaded while the application lives on: the router goes with the
        // plug-in's code (its static's destructor), not with the application.
        struct Owner {
            QPointer<EventRouter> router;
            ~Owner() { delete router.data(); }
        };
        static Owner owner;
        static EventRouter* router = nullptr;
        if (router || !qApp) return;
        router = new EventRouter;
        owner.router = router;
        router->setParent(qApp);
        qApp->installEventFilter(router);
        connect(qApp, &QApplication::focusChanged, router, [](QWidget*, QWidget* now) {
            if (!now) return;
            if (Form* f = Form::of(now); f && !f->destroyed_) f->focusMoved(now);
        });
    }

    // True when the form's key preview already ran for this key event.
    static bool previewed(const QEvent* event) { return current() && current()->previewed_ == event; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            newPress_ = true;
            return false;
        case QEvent::KeyPress:
            // Nothing may escape into Qt: a control's own key step that fails is a handler's error.
            try {
                return keyPress(w, static_cast<QKeyEvent*>(event));
            } catch (...) {
                application().HandleException(Control::of(w), std::current_exception());
                return true;
            }
        case QEvent::KeyRelease:
            try {
                return keyRelease(w, static_cast<QKeyEvent*>(event));
            } catch (...) {
                application().HandleException(Control::of(w), std::current_exception());
                return true;
            }
        case QEvent::ContextMenu:
            return contextMenu(w, static_cast<QContextMenuEvent*>(event));
        case QEvent::MouseButtonDblClick:
            if (Control* c = Control::of(w);
                c && c->OnDblClick && !c->HandlesDoubleClick() && Form::of(w) && !Form::of(w)->destroyed_)
                dispatch(c, [c] { c->OnDblClick(c); });
            return false;
        default:
            return false;
        }
    }

private:
    EventRouter() { self() = this; }
    static EventRouter*& self() {
        static EventRouter* r = nullptr;
        return r;
    }
    static EventRouter* current() { return self(); }

    // The first delivery of a key event (not its way up through the parents).
    bool firstDelivery(QWidget* w, QKeyEvent* e) {
        const bool propagating =
            !newPress_ && e == lastEvent_ && lastTarget_ && lastTarget_ != w && w->isAncestorOf(lastTarget_);
        newPress_ = false;
        if (propagating) return false;
        lastEvent_ = e;
        lastTarget_ = w;
        return true;
    }

    bool keyPress(QWidget* w, QKeyEvent* e) {
        if (resending_) return false;
        if (!firstDelivery(w, e)) return false;
        // A new key: an earlier event at the same address is no preview of this one.
        previewed_ = nullptr;
        Form* form = Form::of(w);
        if (!form || form->destroyed_) return false;
        const int key = detail::virtualKeyOf(e);
        const ShiftState shift = detail::shiftOf(e);

        // Menu shortcuts first: the innermost pop-up menu that has the key, then the form's own
        // pop-up menu and its main menu.
        if (key != 0) {
            const ShortCut sc(key, shift);
            MenuItem* item = nullptr;
            for (QWidget* p = w; p && !item; p = p->isWindow() ? nullptr : p->parentWidget())
                if (auto* c = dynamic_cast<Control*>(p); c && c->PopupMenu()) item = c->PopupMenu()->FindShortCut(sc);
            if (!item && form->PopupMenu()) item = form->PopupMenu()->FindShortCut(sc);
            if (!item && form->Menu()) item = form->Menu()->FindShortCut(sc);
            if (item) {
                e->accept();
                dispatch(item, [item] { item->Click(); });
                return true;
            }
        }

        char32_t ch = detail::characterOf(e);
        // Key preview: the form sees the key before the control.
        if (form->KeyPreview && w != form) {
            previewed_ = e;
            int k = key;
            if (k != 0 && form->OnKeyDown) {
                dispatch(form, [&] { form->OnKeyDown(form, k, shift); });
                if (k == 0) return true;
            }
            if (ch != 0 && form->OnKeyPress) {
                const char32_t before = ch;
                dispatch(form, [&] { form->OnKeyPress(form, ch); });
                if (ch == 0) return true;
                if (ch != before) return resend(w, e, ch);
            }
        }
        // The control's own key events.
        if (Control* c = Control::of(w); c && c->widget() != form) {
            int k = key;
            if (c->keyDown(k, shift)) return true;
            const char32_t before = ch;
            if (ch != 0 && c->keyPress(ch)) return true;
            if (ch != before) return resend(w, e, ch);
        }
        return false;
    }

    bool keyRelease(QWidget* w, QKeyEvent* e) {
        if (resending_) return false;
        Form* form = Form::of(w);
        if (!form || form->destroyed_ || e == lastRelease_) return false;
        lastRelease_ = e;
        int key = detail::virtualKeyOf(e);
        const ShiftState shift = detail::shiftOf(e);
        if (key == 0) return false;
        if (form->KeyPreview && w != form && form->OnKeyUp) {
            dispatch(form, [&] { form->OnKeyUp(form, key, shift); });
            if (key == 0) return true;
        }
        if (Control* c = Control::of(w); c && c->widget() != form && c->OnKeyUp) {
            dispatch(c, [&] { c->OnKeyUp(c, key, shift); });
            if (key == 0) return true;
        }
        return false;
    }

    // A handler replaced the typed character: the control gets the new one instead.
    bool resend(QWidget* w, QKeyEvent* e, char32_t ch) {
        const QString text = QString::fromUcs4(&ch, 1);
        int qtKey = e->key();
        if (ch == 13)
            qtKey = Qt::Key_Return;
        else if (ch == 8)
            qtKey = Qt::Key_Backspace;
        else if (ch == 27)
            qtKey = Qt::Key_Escape;
        else if (ch < 0x80)
            qtKey = QChar(static_cast<char16_t>(ch)).toUpper().unicode();
        QKeyEvent replaced(QEvent::KeyPress, qtKey, e->modifiers(), ch >= 32 ? text : QString());
        resending_ = true;
        QCoreApplication::sendEvent(w, &replaced);
        resending_ = false;
        return true;
    }

    bool contextMenu(QWidget* w, QContextMenuEvent* e) {
        Form* form = Form::of(w);
        if (!form || form->destroyed_) return false;
        if (e == lastMenuEvent_) return false;
        lastMenuEvent_ = e;
        PopupMenu* menu = nullptr;
        for (QWidget* p = w; p && !menu; p = p->isWindow() ? nullptr : p->parentWidget())
            if (auto* c = dynamic_cast<Control*>(p); c && c->PopupMenu()) menu = c->PopupMenu();
        if (!menu) menu = form->PopupMenu();
        if (!menu) return false;
        menu->Popup(e->globalPos().x(), e->globalPos().y());
        return true;
    }

    QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastTarget_;
    QEvent* lastRelease_ = nullptr;
    QEvent* lastMenuEvent_ = nullptr;
    const QEvent* previewed_ = nullptr;
    bool newPress_ = false;
    bool resending_ = false;
};

namespace {

std::string demangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? name.get() : type.name();
    const auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

struct Suppress {
    explicit Suppress(int& counter) : c(counter) { ++c; }
    ~Suppress() { --c; }
    int& c;
};

std::vector<Control*> without(const std::vector<Control*>& chain, const std::vector<Control*>& other) {
    std::vector<Control*> out;
    for (auto* c : chain)
        if (std::find(other.begin(), other.end(), c) == other.end()) out.push_back(c);
    return out;
}

} // namespace

Form::Form(Component* owner, std::string_view name) : QWidget(nullptr), Component(owner) {
    detail::markOwn(this);
    EventRouter::install();
    detail::ensureFonts();
    if (!name.empty()) SetName(std::string(name));
    QWidget::setFont(detail::toQFont(font_));
    SetColor(color_);
    resize(320, 240);
    detail::watchAlignment(this);
}

Form::~Form() {
    destroyed_ = true;
    if (modalLoop_) modalLoop_->quit();
    translators_.clear();
    // The descendant's members (queries, data sources) are gone already; the controls must not
    // reach for them while Qt destroys them.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* c = dynamic_cast<Control*>(w)) c->formDestroying();
}

std::string Form::ClassName() const {
    return className_.empty() ? demangledName(typeid(*this)) : className_;
}

void Form::SetName(std::string name) {
    setObjectName(QString::fromStdString(name));
    Component::SetName(std::move(name));
}

bool Form::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return false;
}

std::optional<std::string> Form::TextProperty(std::string_view property) const {
    if (property == "Caption") return Caption();
    return std::nullopt;
}

std::string Form::Caption() const {
    return windowTitle().toStdString();
}

void Form::SetCaption(std::string_view caption) {
    setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

int Form::Left() const {
    return x();
}
int Form::Top() const {
    return y();
}
int Form::Width() const {
    return width();
}
int Form::Height() const {
    return height();
}
void Form::SetLeft(int left) {
    move(left, y());
    placed_ = true;
}
void Form::SetTop(int top) {
    move(x(), top);
    placed_ = true;
}
void Form::SetWidth(int w) {
    SetBounds(x(), y(), w, height());
}
void Form::SetHeight(int h) {
    SetBounds(x(), y(), width(), h);
}
void Form::SetBounds(int left, int top, int w, int h) {
    if (minimumSize() == maximumSize()) setFixedSize(std::max(0, w), std::max(0, h));
    move(left, top);
    resize(std::max(0, w), std::max(0, h));
}

void Form::SetBorderStyle(ui::BorderStyle style) {
    borderStyle_ = style;
    if (!isVisible()) applyBorder();
}

void Form::SetBorderIcons(unsigned icons) {
    borderIcons_ = icons;
    if (!isVisible()) applyBorder();
}

void Form::applyBorder() {
    Qt::WindowFlags f = Qt::Window;
    switch (borderStyle_) {
    case ui::BorderStyle::None:
        f |= Qt::FramelessWindowHint;
        break;
    case ui::BorderStyle::Dialog:
        f = Qt::Dialog;
        break;
    case ui::BorderStyle::ToolWindow:
    case ui::BorderStyle::SizeToolWin:
        f = Qt::Tool;
        break;
    default:
        break;
    }
    if (borderStyle_ != ui::BorderStyle::None) {
        f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (borderIcons_ & biSystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((borderIcons_ & biMinimize) && borderStyle_ != ui::BorderStyle::Dialog) f |= Qt::WindowMinimizeButtonHint;
        if ((borderIcons_ & biMaximize) && borderStyle_ == ui::BorderStyle::Sizeable) f |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(f);
    const bool sizeable = borderStyle_ == ui::BorderStyle::Sizeable || borderStyle_ == ui::BorderStyle::SizeToolWin;
    if (sizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

ui::WindowState Form::WindowState() const {
    if (isMaximized()) return ui::WindowState::Maximized;
    if (isMinimized()) return ui::WindowState::Minimized;
    return ui::WindowState::Normal;
}

void Form::SetWindowState(ui::WindowState state) {
    switch (state) {
    case ui::WindowState::Maximized:
        setWindowState(Qt::WindowMaximized);
        break;
    case ui::WindowState::Minimized:
        setWindowState(Qt::WindowMinimized);
        break;
    default:
        setWindowState(Qt::WindowNoState);
        break;
    }
}

void Form::SetColor(ui::Color color) {
    color_ = color;
    detail::applyBackground(this, color, QPalette::Window);
}

void Form::SetFont(const ui::Font& font) {
    font_ = font;
    QWidget::setFont(detail::toQFont(font));
}

ui::PopupMenu* Form::PopupMenu() const {
    return dynamic_cast<ui::PopupMenu*>(popup_.data());
}

void Form::SetPopupMenu(ui::PopupMenu* menu) {
    popup_ = menu;
}

void Form::placeOnScreen() {
    placed_ = true;
    QRect area;
    if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    switch (position_) {
    case FormPosition::ScreenCenter:
    case FormPosition::DesktopCenter:
        break;
    case FormPosition::MainFormCenter:
        if (application().MainForm && application().MainForm != this) area = application().MainForm->frameGeometry();
        break;
    case FormPosition::OwnerFormCenter:
        if (auto* owner = dynamic_cast<Form*>(Owner())) area = owner->frameGeometry();
        break;
    default:
        return;
    }
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

void Form::DoCreate() {
    if (created_) return;
    created_ = true;
    dispatchEvent(this, OnCreate, this);
}

void Form::BeforeDestruction() {
    if (isVisible()) hide();
    dispatchEvent(this, OnDestroy, this);
    destroyed_ = true;
}

void Form::Show() {
    if (!created_) DoCreate();
    if (!isVisible()) {
        applyBorder();
        if (!placed_) placeOnScreen();
    }
    QWidget::show();
    BringToFront();
}

void Form::Hide() {
    hide();
}

void Form::SetVisible(bool visible) {
    visible ? Show() : Hide();
}

void Form::BringToFront() {
    // The offscreen platform has no stacking order (and says so at every raise).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
}

int Form::ShowModal() {
    if (isVisible() || modal_) throw std::logic_error("Cannot make a visible window modal");
    QEventLoop loop;
    modal_ = true;
    modalResult_ = mrNone;
    modalLoop_ = &loop;
    QPointer<Form> self(this);
    struct Finish {
        QPointer<Form>& form;
        ~Finish() {
            if (!form) return;
            form->modalLoop_ = nullptr;
            form->hide();
            form->modal_ = false;
            form->setWindowModality(Qt::NonModal);
        }
    } finish{self};
    setWindowModality(Qt::ApplicationModal);
    Show();
    for (;;) {
        if (modalResult_ == mrNone && !application().Terminated()) loop.exec(QEventLoop::DialogExec);
        if (!self || destroyed_) return mrCancel;
        if (application().Terminated() && modalResult_ == mrNone) modalResult_ = mrCancel;
        if (modalResult_ != mrNone) {
            closeModal();
            if (modalResult_ != mrNone || application().Terminated()) break;
        }
    }
    return modalResult_;
}

void Form::closeModal() {
    try {
        CloseAction action = CloseAction::None;
        if (CloseQuery()) {
            action = CloseAction::Hide;
            call(OnClose, this, action);
        }
        if (action == CloseAction::None)
            modalResult_ = mrNone;
        else if (action == CloseAction::Free)
            Release();
    } catch (...) {
        modalResult_ = mrNone;
        application().HandleException(this, std::current_exception());
    }
}

void Form::SetModalResult(int result) {
    modalResult_ = result;
    if (modal_ && result != mrNone && modalLoop_) modalLoop_->quit();
}

bool Form::CloseQuery() {
    bool canClose = true;
    call(OnCloseQuery, this, canClose);
    return canClose;
}

void Form::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    CloseAction action = CloseAction::Hide;
    call(OnClose, this, action);
    switch (action) {
    case CloseAction::None:
        break;
    case CloseAction::Hide:
        hide();
        break;
    case CloseAction::Minimize:
        showMinimized();
        break;
    case CloseAction::Free:
        Release();
        break;
    }
}

void Form::Release() {
    QMetaObject::invokeMethod(
        this, [this] { Free(); }, Qt::QueuedConnection);
}

Control* Form::ActiveControl() const {
    QWidget* w = focus_ ? focus_.data() : focusWidget();
    if (!w || w->window() != this) return nullptr;
    return Control::of(w);
}

void Form::SetActiveControl(Control* control) {
    moveFocus(control, true);
}

bool Form::moveFocus(Control* target, bool propagate) {
    return moveFocusTo(target ? target->focusTarget() : nullptr, propagate);
}

bool Form::moveFocusTo(QWidget* to, bool propagate) {
    QWidget* prev = focus_ ? focus_.data() : focusWidget();
    if (prev && prev->window() != this) prev = nullptr;
    if (enterPending_ && isVisible()) {
        // The control remembered while hidden was never entered: nothing to leave.
        prev = nullptr;
        enterPending_ = false;
    }
    if (exiting_) {
        // An exit handler of the user's move sends the focus somewhere (back, usually): that
        // move replaces the user's, without running the exits again.
        {
            Suppress s(focusSuppressed_);
            if (to)
                to->setFocus(Qt::OtherFocusReason);
            else if (QWidget* w = QApplication::focusWidget(); w && w->window() == this)
                w->clearFocus();
        }
        const auto entering = without(Control::chainOf(to), Control::chainOf(prev));
        focus_ = to;
        redirected_ = true;
        std::vector<Control*> ordered(entering.rbegin(), entering.rend());
        runEnters(ordered, propagate);
        return true;
    }
    if (to && isVisible() && to->window() == this) {
        Control* c = Control::of(to);
        if (c && !c->CanFocus()) throw std::logic_error("Cannot focus a disabled or invisible window");
    }
    if (!isVisible()) {
        // A hidden form only remembers the control that will get the focus when it shows.
        Suppress s(focusSuppressed_);
        if (to)
            to->setFocus(Qt::OtherFocusReason);
        else if (prev)
            prev->clearFocus();
        focus_ = to;
        enterPending_ = to != nullptr;
        return true;
    }
    if (to == prev) return true;
    const auto before = Control::chainOf(prev);
    const auto after = Control::chainOf(to);
    const auto leaving = without(before, after);
    auto entering = without(after, before);
    std::reverse(entering.begin(), entering.end());
    for (auto* c : leaving)
        if (!c->AllowExit()) return false;
    if (!runExits(leaving, propagate)) return false;
    {
        Suppress s(focusSuppressed_);
        if (to)
            to->setFocus(Qt::OtherFocusReason);
        else if (prev)
            prev->clearFocus();
    }
    focus_ = to;
    runEnters(entering, propagate);
    return true;
}

void Form::focusMoved(QWidget* now) {
    if (focusSuppressed_ || destroyed_ || exiting_) return;
    QWidget* prev = focus_.data();
    if (enterPending_) {
        // The form shows and the focus lands: the control chosen while hidden (or the one the
        // focus went to instead) is entered now, and the remembered one was never entered.
        enterPending_ = false;
        prev = nullptr;
    }
    if (prev == now) return;
    const auto before = Control::chainOf(prev);
    const auto after = Control::chainOf(now);
    const auto leaving = without(before, after);
    auto entering = without(after, before);
    std::reverse(entering.begin(), entering.end());
    for (auto* c : leaving) {
        bool allowed = true;
        dispatch(c, [&] { allowed = c->AllowExit(); });
        if (!allowed) {
            restoreFocus(prev);
            return;
        }
    }
    // While the exit handlers run the focus is still theirs: one that puts the focus back (or
    // elsewhere) replaces this move, and an error ends it without entering the new control.
    exiting_ = true;
    redirected_ = false;
    bool failed = false;
    for (auto* c : leaving) {
        try {
            c->DoExit();
        } catch (...) {
            failed = true;
            exiting_ = false;
            application().HandleException(c, std::current_exception());
            break;
        }
    }
    exiting_ = false;
    if (redirected_) return;
    focus_ = now;
    if (failed) return;
    runEnters(entering, false);
}

bool Form::runExits(const std::vector<Control*>& leaving, bool propagate) {
    for (auto* c : leaving) {
        if (propagate)
            c->DoExit();
        else
            dispatch(c, [c] { c->DoExit(); });
    }
    return true;
}

void Form::runEnters(const std::vector<Control*>& entering, bool propagate) {
    for (auto* c : entering) {
        if (propagate)
            c->DoEnter();
        else
            dispatch(c, [c] { c->DoEnter(); });
    }
}

void Form::restoreFocus(QWidget* widget) {
    Suppress s(focusSuppressed_);
    if (widget) widget->setFocus(Qt::OtherFocusReason);
    focus_ = widget;
    if (exiting_) redirected_ = true;
}

void Form::forgetFocus(QWidget* widget) {
    if (focus_ && (focus_ == widget || widget->isAncestorOf(focus_))) focus_ = nullptr;
}

void Form::SelectNext(bool forward) {
    QWidget* prev = focus_ ? focus_.data() : focusWidget();
    {
        Suppress s(focusSuppressed_);
        focusNextPrevChild(forward);
    }
    QWidget* now = focusWidget();
    if (now && now != prev) {
        focus_ = prev;
        focusMoved(now);
    }
}

Object* Form::FindComponent(std::string_view name) const {
    if (Component* c = Component::FindComponent(name)) return c;
    for (Object* o : Objects())
        if (o != this && text::SameText(o->Name(), name)) return o;
    return nullptr;
}

namespace {

void collect(const QObject* parent, std::vector<Object*>& out);

void collectItem(MenuItem* item, std::vector<Object*>& out) {
    out.push_back(item);
    for (auto* sub : item->Items())
        collectItem(sub, out);
}

void collect(const QObject* parent, std::vector<Object*>& out) {
    for (QObject* child : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && dynamic_cast<Form*>(w)) continue;
        if (auto* item = dynamic_cast<MenuItem*>(child)) {
            collectItem(item, out);
            continue;
        }
        if (auto* o = dynamic_cast<Object*>(child)) {
            out.push_back(o);
            if (auto* c = dynamic_cast<Control*>(o)) c->collectObjects(out);
        }
        collect(child, out);
    }
}

} // namespace

std::vector<Object*> Form::Objects() const {
    std::vector<Object*> out;
    collect(this, out);
    for (int i = 0; i < ComponentCount(); ++i)
        if (!dynamic_cast<QObject*>(Components(i))) out.push_back(Components(i));
    return out;
}

void Form::AddTranslation(const i18n::Table& table) {
    translators_.push_back(std::make_unique<Translator>(*this, table));
}

Form* Form::of(const QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    return detail::isOwn(window) ? dynamic_cast<Form*>(window) : nullptr;
}

bool Form::event(QEvent* event) {
    if (!destroyed_) {
        if (event->type() == QEvent::WindowActivate) dispatchEvent(this, OnActivate, this);
        if (event->type() == QEvent::WindowDeactivate) dispatchEvent(this, OnDeactivate, this);
    }
    return QWidget::event(event);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || destroyed_) return;
    detail::realignTree(this);
    DoShow();
    setShown(isVisible());
}

void Form::setShown(bool shown) {
    shown_ = shown;
    setProperty(kShownProperty, shown);
}

void Form::DoShow() {
    dispatchEvent(this, OnShow, this);
}

void Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous() || destroyed_) return;
    setShown(false);
    dispatchEvent(this, OnHide, this);
}

void Form::closeEvent(QCloseEvent* event) {
    // The platform's close: the handlers decide; the window hides itself when they let it.
    event->ignore();
    if (destroyed_) return;
    dispatch(this, [this] { Close(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (destroyed_ || EventRouter::previewed(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    int key = detail::virtualKeyOf(event);
    if (key != 0 && OnKeyDown) {
        dispatch(this, [&] { OnKeyDown(this, key, detail::shiftOf(event)); });
        if (key == 0) {
            event->accept();
            return;
        }
    }
    char32_t ch = detail::characterOf(event);
    if (ch != 0 && OnKeyPress) {
        dispatch(this, [&] { OnKeyPress(this, ch); });
        if (ch == 0) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Form::keyReleaseEvent(QKeyEvent* event) {
    QWidget::keyReleaseEvent(event);
}

void Form::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!destroyed_) dispatchEvent(this, OnResize, this);
}

} // namespace ui
