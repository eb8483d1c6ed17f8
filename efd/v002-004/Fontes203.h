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

// Clauses of block 0's texts that the older layouts write otherwise, each a fragment of the layout
// (efd::Trecho) with the 2011 text as its value:
// the notes whose lines under substitution bring a state into 0015 (their category's switch);
inline constexpr const char* kTrechoNotas0015 = "notas_0015";
// 0200's description of an item (kTrechoDescricao0200: the product's, else the material's, else
// the line's) as the field writes it (accents out, runs of blanks one blank);
inline constexpr const char* kTrechoDescrItem0200 = "descr_item_0200";
inline constexpr const char* kTrechoDescricao0200 = "descricao_0200";
// 0200's type of a line of a producer's complementary purchase whose material has none (99);
inline constexpr const char* kTrechoTipoComplemento0200 = "tipo_complemento_0200";
// whether 0200 declares the materials of the CIAP's assets, and 0190 their units (TRUE).
inline constexpr const char* kTrechoBens0200 = "bens_0200";

// 0100 with the office's texts as its configuration keeps them (runs of blanks and all), which
// SqlRegistro0100 reads: a derived layout switches it on and declares the record's text again.
inline constexpr const char* k0100TextosGuardados = "0100.textos_guardados";
std::string SqlRegistro0100(const efd::Layout& l);

} // namespace efd203
