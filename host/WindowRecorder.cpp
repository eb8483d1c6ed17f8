#include "host/WindowRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace host {

WindowRecorder::WindowRecorder(QString folder, int closeAfterMs, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), closeAfterMs_(closeAfterMs) {
    if (!folder_.isEmpty()) QDir().mkpath(folder_);
    qApp->installEventFilter(this);
}

bool WindowRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !seen_.count(w)) {
            seen_.insert(w);
            QPointer<QWidget> window(w);
            connect(w, &QObject::destroyed, this, [this, w] { seen_.erase(w); });
            // Let the window lay itself out and paint once before the picture is taken.
            QTimer::singleShot(150, this, [this, window] {
                if (window && window->isVisible()) capture(window);
            });
            if (closeAfterMs_ > 0)
                QTimer::singleShot(closeAfterMs_, this, [window] {
                    if (!window) return;
                    if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                        dialog->reject();
                    else
                        window->close();
                });
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowRecorder::capture(QWidget* window) {
    if (folder_.isEmpty()) return;
    QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                  : window->objectName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    const QString file = QDir(folder_).filePath(QStringLiteral("%1-%2.png").arg(++saved_, 2, 10, QChar('0')).arg(name));
    if (window->grab().save(file))
        std::printf("erp-host: saved %s\n", file.toLocal8Bit().constData());
    else
        std::fprintf(stderr, "erp-host: could not save %s\n", file.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace host
