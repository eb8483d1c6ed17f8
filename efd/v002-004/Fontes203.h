#pragma once

// The builders of the 2011 layout's own record sources, one per block group, each replacing its
// parent's sources (and dropping or adding the records the layout has not or has) on the derived
// layout before it is frozen.

#include "efd/engine/Layout.h"

namespace efd203 {

void fontesBloco0(efd::Layout& l);
void fontesBlocoC(efd::Layout& l);
// Blocks D, E, G, H and 1.
void fontesBlocosDEGH1(efd::Layout& l);

} // namespace efd203
