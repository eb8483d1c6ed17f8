#pragma once
// Qt key events in the platform's terms: the virtual key and shift state of key-down events, and
// the character of key-press events (13 for Enter, 8 for Backspace, 27 for Esc, 3 for Ctrl+C).
#include "platform/ui/Types.h"

class QKeyEvent;

namespace ui::detail {

int virtualKeyOf(const QKeyEvent* event);
ShiftState shiftOf(const QKeyEvent* event);
// 0 when the key types no character.
char32_t characterOf(const QKeyEvent* event);
// The Qt key of a virtual key (for sending keys to widgets); 0 when there is none.
int qtKeyOf(int virtualKey);

} // namespace ui::detail
