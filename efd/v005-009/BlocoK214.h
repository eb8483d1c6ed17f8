#pragma once

// Block K of the 2015 file (layout 2.0.14), the meat plant's: the production orders come from the
// block-K package of the database, offal orders (K230 of PPL_K230_miudos, with their offal and
// inputs) before the plant's own (K230 of PPL_K230, with deboning, carcasses and inputs), each
// consumption source a K235 of its own; the package's procedure runs in block 0's pre-pass, inside
// the run's transaction, before any production source is read.

#include "efd/engine/Execucao.h"
#include "efd/engine/Layout.h"

namespace efd214 {

// Calls the package's procedure for the run's company, period and assessment; commits nothing.
void gera_filhos_blocoK(efd::Execucao& e);

// The block's records, its steps and its pre-pass (the step efd316::kPrePassoBlocoK) over the
// inherited block.
void DeclaraBlocoK(efd::Layout& l);

} // namespace efd214
