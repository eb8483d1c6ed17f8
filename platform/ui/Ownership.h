#pragma once
// Two plug-ins in one host process each carry their own copy of this layer, and their widgets live
// side by side under one QApplication. Each copy marks the widgets of its forms and controls, and
// acts only on those it marked: one plug-in's event router, focus bookkeeping and "which form is
// this" never reach the other's objects (a cast alone would: the two copies' classes have the
// same names).
class QWidget;

namespace ui::detail {
void markOwn(QWidget* widget);
bool isOwn(const QWidget* widget);
} // namespace ui::detail
