#pragma once

// The builders of the 2011 layout's own record sources, one per block group, each replacing its
// parent's sources (and dropping or adding the records the layout has not or has) on the derived
// layout before it is frozen.

#include "efd/engine/Layout.h"

namespace efd203 {

void fontesBloco0(efd::Layout& l);

// The features of the older layouts that block 0's builder reads as it declares its sources (all
// off in 2011); a derived layout switches them on and declares those sources again
// (ReconstroiBloco0).
// 0005's FANTASIA and END as the company keeps them (2011: each run of blanks one blank).
inline constexpr const char* k0005TextosComoGravados = "0005.textos_como_gravados";
// 0400's DESCR_NAT as the nature keeps it.
inline constexpr const char* k0400DescricaoComoGravada = "0400.descricao_como_gravada";
// 0190 has no units of the sold lines in their material's own unit that 1105 lists.
inline constexpr const char* k0190SemUnidade1105 = "0190.sem_unidade_1105";
// 0190 and 0200 declare no fiscal printer's lines: the layout has no C400 group.
inline constexpr const char* kItensSemCuponsFiscais = "0200.sem_cupons_fiscais";
// 0190 and 0200 declare none of record 1400's lines and freights: the layout has no 1400.
inline constexpr const char* kItensSem1400 = "0200.sem_1400";
// 0150, 0190 and 0200 declare none of the CIAP's assets (suppliers, units, materials): the layout
// has no block G and no 0300 that would name them.
inline constexpr const char* kBloco0SemBens = "0200.sem_bens";
// 0200's UNID_INV is the unit of the item's material when it has one, else the line's (2011: the
// line's, else the material's).
inline constexpr const char* k0200UnidadeDoMaterial = "0200.unidade_do_material";
// The code an inventory product is declared under, as its H010 line writes it: the layout's
// fragment over the product `p` (2011: its product code).
inline constexpr const char* kTrechoCodigoProdutoInventario = "codigo_produto_inventario";
// Declares again, from the layout's features, the sources of block 0 they change.
void ReconstroiBloco0(efd::Layout& l);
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
