#pragma once
// What the tests of the form bases share: one QApplication per binary, keys typed into widgets as
// the keyboard sends them, and a form shown and active on the offscreen screen.
#include "platform/ui/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>

namespace formtest {

// A key press and release delivered to the widget (the application's filters see them first).
void tecla(QWidget* widget, int qtKey, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types each character of the text.
void digita(QWidget* widget, const QString& text);
// Shows the form, makes it the active window and lets the waiting messages run.
void mostra(ui::Form& form);
void processa();

} // namespace formtest
