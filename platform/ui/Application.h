#pragma once
// The plug-in's application object, the one dispatcher of event handlers, the silent abort and the
// screen (cursor). Every event handler that the platform starts (a click, a key, a focus change, a
// form's show or close) runs through dispatch(): what escapes it goes to the application-wide
// exception handler, except the silent abort, which is dropped without a word. Handlers that code
// calls directly (Click(), SetChecked(), Close() from a handler) let their errors reach that code.
#include "platform/ui/Object.h"

#include <exception>
#include <functional>
#include <string>

class QObject;

namespace ui {

class Form;

// The silent abort (the platform's EAbort): ends a handler after the user was told why, or without
// a word. The dispatcher drops it.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

class Application : public Component {
public:
    Application();
    std::string ClassName() const override { return "TApplication"; }

    // The application-wide exception handler (the entry points install TF_Erro.Translate). Without
    // one, the error's text is shown in an error message dialog.
    std::function<void(Object* sender, const std::exception& error)> OnException;

    // Hands the exception to the handler; the silent abort is dropped. A failure of the handler
    // itself is shown in an error dialog (and written to the standard error) instead of escaping.
    void HandleException(Object* sender, std::exception_ptr error);
    // The platform's default display of an error: its text in an error dialog.
    void ShowException(const std::exception& error);

    // Runs the waiting messages (repaints, released forms, posted calls).
    void ProcessMessages();

    std::string Title = "Norda";
    Form* MainForm = nullptr;

    bool Terminated() const { return terminated_; }
    // Ends every modal loop with mrCancel.
    void Terminate();

    // Creates a form owned by the application (the platform's CreateForm), its creation step run
    // (defined in Form.h).
    template <class F, class... Args> F* CreateForm(Args&&... args);

    // Handlers currently running through the dispatcher (0 outside every handler).
    int DispatchDepth() const { return depth_; }

private:
    friend struct DispatchScope;
    bool terminated_ = false;
    int depth_ = 0;
};

// Runs `call` once the waiting messages are through, unless `context` is gone by then.
void PostCall(QObject* context, std::function<void()> call);

// The plug-in's one application object.
Application& application();

struct DispatchScope {
    DispatchScope() { ++application().depth_; }
    ~DispatchScope() { --application().depth_; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

// Runs a handler the platform starts. Never throws.
template <class Handler> void dispatch(Object* sender, Handler&& handler) noexcept {
    DispatchScope scope;
    try {
        handler();
    } catch (...) {
        application().HandleException(sender, std::current_exception());
    }
}

// Runs an assigned event through the dispatcher.
template <class Event, class... Args> void dispatchEvent(Object* sender, const Event& event, Args&&... args) noexcept {
    if (!event) return;
    dispatch(sender, [&] { event(std::forward<Args>(args)...); });
}

// The screen: the cursor of the whole application.
class Screen {
public:
    ui::Cursor Cursor() const { return cursor_; }
    // Any cursor but Default stays until Default is set again.
    void SetCursor(ui::Cursor cursor);
    int Width() const;
    int Height() const;
    // The form that has the focus, or null.
    Form* ActiveForm() const;

private:
    ui::Cursor cursor_ = ui::Cursor::Default;
};

Screen& screen();

// Shows a cursor while it lives and gives the previous one back, also when an error passes.
class CursorScope {
public:
    explicit CursorScope(Cursor cursor) : previous_(screen().Cursor()) { screen().SetCursor(cursor); }
    ~CursorScope() { screen().SetCursor(previous_); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;

private:
    Cursor previous_;
};

} // namespace ui
