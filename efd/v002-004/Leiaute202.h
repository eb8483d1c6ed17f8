#pragma once

// The EFD ICMS/IPI layout 2.0.2 (COD_VER 002, the files of 2009), derived from COD_VER 003: the same
// file for the companies of the window's list, with its own shapes (C120 of five fields, C190 of
// eleven, C500 ending with VL_COFINS, D500 with COD_CTA), C176 under the note after its items, no
// 1700 or 1710, no registration or NCM check, the profile "B", totals truncated and texts as stored.

#include "efd/engine/Layout.h"

namespace efd202 {

const efd::Layout& Leiaute202();

// The run's option of the inventory's items the window's selection kept: a JSON array of their
// [code, description, unit] triples (an empty array keeps none); Null, or absent, keeps every item.
inline constexpr const char* kItensSelecionados = "itens_selecionados";

// The builders of the layout's own sources, one per block group.
void fontesBloco0(efd::Layout& l);
void fontesBlocoC(efd::Layout& l);
// Blocks D, E, H and 1.
void fontesBlocosDEH1(efd::Layout& l);

} // namespace efd202
