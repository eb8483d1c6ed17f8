#pragma once
// What tests of windows need: one QApplication per test binary (offscreen), the scripted dialogs
// wired to the test's failures, steps run inside a modal loop, and forms shown as the active window
// so that the focus moves as the user's would.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace uitest {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        ui::application().DestroyComponents();
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The dialogs of one test: every dialog shown must have been expected, in order.
class Dialogs : public ui::ScriptedDialogs {
public:
    Dialogs() {
        OnFailure = [](const std::string& failure) { ADD_FAILURE() << failure; };
    }
};

// Runs the steps once the next modal loop is running (ShowModal blocks the test until it ends).
// The modal window is active by then.
inline void whenModal(std::function<void()> steps) {
    QTimer::singleShot(0, [steps = std::move(steps)] {
        if (QWidget* w = QApplication::activeModalWidget(); w && !w->isActiveWindow())
            (void)QTest::qWaitForWindowActive(w, 2000);
        steps();
    });
}

// Types a text into a widget key by key, accented letters too.
inline void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
        }
    }
}

inline void processEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Shows the form and makes it the active window.
inline void showActive(ui::Form& form) {
    form.Show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form, 2000)) ADD_FAILURE() << "the form did not become active";
    processEvents();
}

} // namespace uitest
