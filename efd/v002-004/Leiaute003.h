#pragma once

// The EFD ICMS/IPI layout of COD_VER 003 (the files of periods up to the end of 2010), derived
// from 2.0.3 (004): the same file for the companies of the window's list, with the records of its
// time (0220, 0460) back, without the later ones (the CIAP's block G and its assets, the fiscal
// printers' group, C114, 1400), the items coded "P" (sold) and "M" (bought), and the notes' texts
// for the tax authority where 2011 declares the complementary text.

#include "efd/engine/Layout.h"

namespace efd003 {

const efd::Layout& Leiaute003();

// The scratch key of the observation pass: the notes whose complementary text 0460 declares for
// the consumer notes' summaries (C320) and totals (C390).
inline constexpr int kChaveObservacoes = 3;
// The observation pass takes only the summaries' notes (C320), not the consumer notes' totals
// (C390), when the layout's C390 names no observation.
inline constexpr const char* kObservacoesSoDosResumos = "0460.so_dos_resumos";
// 0460 declares, of the purchases' texts, only those of the bills C500 and D500 write, which C590
// and D590 name: the layout's C190 has no COD_OBS, so no record names a goods purchase's text.
inline constexpr const char* k0460ComprasSoDasContas = "0460.compras_so_das_contas";

// The layout's one period guard: a day of 2011 or later is the next layout's.
inline constexpr const char* kPeriodoAte2010 =
    "Período não permitido nesta versão. Para datas a partir de 01/01/2011 utilizar a nova versão";

// Block 0's differences (0220, 0450's text, the observation pass and 0460).
void fontesBloco0(efd::Layout& l);
// 0460's source: the purchases' complementary texts (k0460ComprasSoDasContas), then those of the
// consumer notes the observation pass lists.
std::string SqlRegistro0460(const efd::Layout& l);
void fontesBlocoC(efd::Layout& l); // block C's sources: C100, the texts, lines, totals and observations
// Blocks C, D and 1's differences.
void fontesBlocosCD1(efd::Layout& l);
// Blocks D, E, H and 1's differences: the transport documents' and bills' fields, E510's amounts,
// the inventory's codes and their pre-pass.
void fontesBlocosDEH1(efd::Layout& l);

} // namespace efd003
