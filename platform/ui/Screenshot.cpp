#include "platform/ui/Screenshot.h"

#include "platform/ui/Align.h"
#include "platform/ui/Style.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <stdexcept>

namespace ui {

QImage Screenshot(QWidget& window, bool withCaption) {
    detail::ensureFonts();
    window.ensurePolished();
    if (QLayout* l = window.layout()) l->activate();
    detail::realignTree(&window);
    // Pending layout requests and repaints first, so the picture shows what the user would see.
    QCoreApplication::processEvents();
    const QImage content = window.grab().toImage();
    if (!withCaption) return content;
    QFont font = window.font();
    font.setBold(true);
    const int bar = QFontMetrics(font).height() + 10;
    QImage framed(content.width() + 2, content.height() + bar + 1, QImage::Format_RGB32);
    framed.fill(QColor(0x3A, 0x6E, 0xA5));
    QPainter p(&framed);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, framed.width() - 16, bar), Qt::AlignLeft | Qt::AlignVCenter, window.windowTitle());
    p.drawImage(1, bar, content);
    return framed;
}

void SaveScreenshot(QWidget& window, const std::string& path, bool withCaption) {
    const QImage image = Screenshot(window, withCaption);
    const QString file = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (image.isNull() || !image.save(file, "PNG")) throw std::runtime_error("Cannot write picture \"" + path + "\"");
}

} // namespace ui
