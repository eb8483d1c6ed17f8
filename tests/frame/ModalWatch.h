#pragma once
// Modal windows block the test that opens them: this looks at the first one that appears while an
// action runs (its modal loop keeps the timer going) and lets the test read and close it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace frametest {

// Runs `what` on the first modal window that appears while `action` runs; false when none did.
inline bool onModal(const std::function<void()>& action, const std::function<void(QWidget*)>& what) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A form is looked at once its show has ended, as the clerk first sees it (its property: the
        // form may live in a plug-in this program only loads).
        if (modal && modal->property("formShown").isValid() && !modal->property("formShown").toBool()) return;
        if (modal && !seen) {
            seen = true;
            what(modal);
        }
    });
    timer.start();
    action();
    timer.stop();
    return seen;
}

} // namespace frametest
