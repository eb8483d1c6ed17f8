#pragma once

// Block C of layout 3.1.6: the goods documents of the company group's month.
// - The ordinary invoices (models 01, 1B, 04, 55 and 65): C100 per note with its children C101,
//   C110 (C113-C116), C120, C130, C140/C141, C160, C170/C172, C190/C191 and C195/C197.
// - The fiscal printers: C400 per terminal, C405 per Z reduction with C410, C420, C460/C470, C490.
// - The utility bills: C500 with C510 and C590.
// - The CF-e: C800/C850/C855 for profile A, C860/C890/C895 for profiles B and C.
// The opener says whether any of the five groups has a document; the closer C990 is the run's.

#include "efd/engine/Layout.h"

#include <vector>

namespace efd316 {

// Declares the records of block C.
void DeclaraBlocoC(efd::Layout& l);
// Block 0's participants pre-pass of C160: each carrier-volume line's participant, and each
// participant of a document C113 refers to, into key 13.
efd::Passo PrePassoC160();
// The steps of block C in file order, from C001.
std::vector<efd::Passo> PassosBlocoC();

} // namespace efd316
