#pragma once
// Colours, fonts and cursors of the platform in Qt terms.
#include "platform/ui/Types.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace ui::detail {

// The colour a platform colour stands for; system colours in the classic Windows scheme.
QColor toQColor(Color color);
QFont toQFont(const Font& font);
// The palette role a widget paints its background with (Base for editors, Window otherwise).
QPalette::ColorRole backgroundRoleOf(const QWidget* widget);
void applyBackground(QWidget* widget, Color color, QPalette::ColorRole role);
// Makes sure Qt knows a font for the forms' text: registers the DejaVu fonts of the system when the
// font database has none (as the offscreen platform may have without fontconfig), and maps the
// Windows families the forms name to them.
void ensureFonts();

} // namespace ui::detail
