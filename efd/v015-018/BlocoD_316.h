#pragma once

// Block D of layout 3.1.6: the transport documents (D100 with the states' shares of D101 and the
// totals per tax situation, CFOP and rate of D190). The opener says whether the block has
// documents; the closer D990 is the run's.

#include "efd/engine/Layout.h"

#include <vector>

namespace efd316 {

// Declares the records of block D.
void DeclaraBlocoD(efd::Layout& l);
// The steps of block D in file order, from D001.
std::vector<efd::Passo> PassosBlocoD();

} // namespace efd316
