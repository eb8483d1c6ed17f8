#pragma once

// Block E of layout 3.1.6: the month's assessments as the assessment stored them. The ICMS
// assessment (E100, E110 with its adjustments E111, their process and documents E112 and E113,
// E115 and the obligations E116), the ICMS-ST assessment per state (E200, E210, E220, E250), the
// DIFAL and poverty-fund assessment per state (E300, E310, E311, E316) and, for an industrial
// establishment, the IPI assessment (E500, E510, E520, E530). The closer E990 is the run's.

#include "efd/engine/Layout.h"

#include <vector>

namespace efd316 {

// Declares the records of block E.
void DeclaraBlocoE(efd::Layout& l);
// Block 0's slot for the participants, items and units the E113 documents name.
efd::Passo PrePassoE113();
// The steps of block E in file order, from E001.
std::vector<efd::Passo> PassosBlocoE();

} // namespace efd316
