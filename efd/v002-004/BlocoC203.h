#pragma once

// Block C of the 2011 file in three builders: C001 and the C100 group (fontesBlocoC); the
// summaries of the consumer notes of model 02 (the C300 and C350 groups), whose steps come before
// C400's; the fiscal printers of C400 and the utility bills of C500.

#include "efd/engine/Layout.h"

namespace efd203 {

void fontesC300C350(efd::Layout& l);
void fontesC400C500(efd::Layout& l);

// Clauses of block C's texts that the older layouts write otherwise, each a fragment of the layout
// (efd::Trecho) with the 2011 text as its value:
// C100's series before it is cut to 3 characters (its blanks taken out);
inline constexpr const char* kTrechoSerieC100 = "serie_c100";
// the origin of a purchase that gives goods back, which C113 lists (DS);
inline constexpr const char* kTrechoOrigemDevolucaoC113 = "origem_devolucao_c113";
// C170's description of the line (kTrechoDescricaoC170: the product's, of a purchase the
// material's, else the line's own) as the field writes it (line breaks, tabs and accents out);
inline constexpr const char* kTrechoDescrComplC170 = "descr_compl_c170";
inline constexpr const char* kTrechoDescricaoC170 = "descricao_c170";
// C190's value of the operation of a group of lines (the lines' totals with their freight,
// insurance, ST, IPI and expenses, less their discounts);
inline constexpr const char* kTrechoVlOprC190 = "vl_opr_c190";
// C390's reduction of a consumer note's line (SqlReducaoSaida);
inline constexpr const char* kTrechoReducaoC390 = "reducao_c390";
// C590's observation code (none).
inline constexpr const char* kTrechoCodObsC590 = "cod_obs_c590";

} // namespace efd203
