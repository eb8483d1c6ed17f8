#pragma once

// Block K of layout 3.1.6 (production and stock control): the opener, the layout kind (K010), the
// period (K100) and the stock at the period's end per item, holder and participant (K200). The
// block only carries content when the assessment asks for it (`gera_bloco_k` 1) and there is
// stock; its pre-pass leaves the stock's items, materials, units and participants in scratch keys
// 10, 6, 11 and 13 for block 0.

#include "efd/engine/Layout.h"

#include <vector>

namespace efd316 {

void DeclaraBlocoK(efd::Layout& l);
// The block's steps in file order, from K001; the closer K990 is the layout's.
std::vector<efd::Passo> PassosBlocoK();
// Block 0's pre-pass of block K: the step named kPrePassoBlocoK.
efd::Passo PrePassoBlocoK();

} // namespace efd316
