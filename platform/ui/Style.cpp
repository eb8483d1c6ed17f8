#include "platform/ui/Style.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>

#include <mutex>

namespace ui::detail {

QColor toQColor(Color color) {
    const auto u = static_cast<std::uint32_t>(color);
    if ((u & 0xFF000000u) == 0xFF000000u) {
        switch (u & 0xFF) {
        case 0: // scroll bar
            return QColor(0xC8, 0xC8, 0xC8);
        case 1:
            return QColor(0, 0, 0);
        case 4: // menu
            return QColor(0xF0, 0xF0, 0xF0);
        case 5: // window
            return QColor(0xFF, 0xFF, 0xFF);
        case 6:
            return QColor(0x64, 0x64, 0x64);
        case 8:
            return QColor(0, 0, 0);
        case 11: // inactive border
            return QColor(0xF4, 0xF7, 0xFC);
        case 13:
            return QColor(0x33, 0x99, 0xFF);
        case 14:
            return QColor(0xFF, 0xFF, 0xFF);
        case 15: // button face
            return QColor(0xF0, 0xF0, 0xF0);
        case 16:
            return QColor(0xA0, 0xA0, 0xA0);
        case 17:
            return QColor(0x6D, 0x6D, 0x6D);
        case 24:
            return QColor(0xFF, 0xFF, 0xE1);
        default:
            return QColor(0xF0, 0xF0, 0xF0);
        }
    }
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

QFont toQFont(const Font& font) {
    ensureFonts();
    QFont f(QString::fromStdString(font.name));
    f.setPointSizeF(font.size > 0 ? font.size : 8);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

QPalette::ColorRole backgroundRoleOf(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return QPalette::Base;
    return QPalette::Window;
}

void applyBackground(QWidget* widget, Color color, QPalette::ColorRole role) {
    if (color == clDefault || color == clNone) {
        widget->setPalette(QPalette());
        widget->setAutoFillBackground(false);
        return;
    }
    QPalette p = widget->palette();
    const QColor c = toQColor(color);
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
    p.setColor(QPalette::Disabled, role, c);
    widget->setPalette(p);
    if (role == QPalette::Window) widget->setAutoFillBackground(true);
}

void ensureFonts() {
    static std::once_flag done;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    std::call_once(done, [] {
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
            QDir dir(QStringLiteral("/usr/share/fonts/truetype/dejavu"));
            for (const QString& file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(dir.filePath(file));
        }
        // The workstation's families, drawn with the fonts this machine has.
        for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Verdana", "Segoe UI"})
            QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"));
    });
}

} // namespace ui::detail
