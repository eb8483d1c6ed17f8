#pragma once

// Switches one data-entry control between editable (white) and read-only (the menu colour, skipped
// by the Tab key except in a memo). Only the edit, memo, date, lookup and combo classes it knows are
// touched; any other control is left as it is.

namespace ui {
class Control;
}

void HabilitaCampo(ui::Control* Campo, int Habilita);
void HabilitaCampo(ui::Control* Campo, bool Habilita);
