#pragma once

// Block C of layout 3.1.6: the ordinary invoices (models 01, 1B, 04, 55 and 65) as C100 lines with
// their items (C170) and their totals per tax situation, CFOP and rate (C190). The opener says
// whether the block has documents; the closer C990 is the run's.

#include "efd/engine/Layout.h"

#include <vector>

namespace efd316 {

// Declares the records of block C.
void DeclaraBlocoC(efd::Layout& l);
// Block 0's participants pre-pass of C160: each carrier-volume line's participant into key 13.
efd::Passo PrePassoC160();
// The steps of block C in file order, from C001.
std::vector<efd::Passo> PassosBlocoC();

} // namespace efd316
