#pragma once
// Small pictures drawn by the layer itself (no image files): the date box's calendar and the
// button edit's ellipsis.
#include <QIcon>

namespace ui::detail {

QIcon calendarIcon();
QIcon ellipsisIcon();

} // namespace ui::detail
