#include "platform/ui/Application.h"

#include <QCoreApplication>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Ownership.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace ui {

void Abort() {
    throw SilentAbort();
}

void PostCall(QObject* context, std::function<void()> call) {
    QTimer::singleShot(0, context, std::move(call));
}

Application::Application() : Component(nullptr, "Application") {}

Application& application() {
    // Lives as long as the library: when a host unloads the plug-in, the windows still owned by the
    // application object go with it, while Qt is still there to take them down. At the end of the
    // process, after Qt is gone, they are left to the operating system.
    struct Holder {
        Application* app = new Application;
        ~Holder() {
            if (QCoreApplication::instance()) delete app;
        }
    };
    static Holder holder;
    return *holder.app;
}

void Application::HandleException(Object* sender, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        try {
            if (OnException)
                OnException(sender, e);
            else
                ShowException(e);
        } catch (const SilentAbort&) {
        } catch (const std::exception& inner) {
            // The handler failed: nothing may escape into the event loop.
            std::fprintf(stderr, "exception handler failed: %s\n", inner.what());
            try {
                ShowException(inner);
            } catch (...) {
            }
        } catch (...) {
            std::fprintf(stderr, "exception handler failed\n");
        }
    } catch (...) {
        const std::runtime_error unknown("Unknown exception");
        try {
            if (OnException)
                OnException(sender, unknown);
            else
                ShowException(unknown);
        } catch (...) {
            std::fprintf(stderr, "exception handler failed\n");
        }
    }
}

void Application::ShowException(const std::exception& error) {
    dialogs().MessageDlg(error.what(), MsgDlgType::Error, mbOK);
}

void Application::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::Terminate() {
    terminated_ = true;
}

// ---- Screen ----

namespace detail {
Qt::CursorShape shapeOf(Cursor cursor) {
    switch (cursor) {
    case Cursor::HourGlass:
    case Cursor::SQLWait:
        return Qt::WaitCursor;
    case Cursor::AppStart:
        return Qt::BusyCursor;
    case Cursor::IBeam:
        return Qt::IBeamCursor;
    case Cursor::Cross:
        return Qt::CrossCursor;
    case Cursor::HandPoint:
        return Qt::PointingHandCursor;
    case Cursor::No:
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace detail

void Screen::SetCursor(ui::Cursor cursor) {
    if (cursor == cursor_) return;
    const bool hadOverride = cursor_ != ui::Cursor::Default;
    cursor_ = cursor;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (cursor == ui::Cursor::Default) {
        if (hadOverride) QGuiApplication::restoreOverrideCursor();
    } else if (hadOverride) {
        QGuiApplication::changeOverrideCursor(QCursor(detail::shapeOf(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(detail::shapeOf(cursor)));
    }
}

int Screen::Width() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int Screen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

Form* Screen::ActiveForm() const {
    QWidget* active = QApplication::activeWindow();
    return detail::isOwn(active) ? dynamic_cast<Form*>(active) : nullptr;
}

Screen& screen() {
    static Screen s;
    return s;
}

} // namespace ui
