#pragma once

// Block C of the 2011 file in three builders: C001 and the C100 group (fontesBlocoC); the
// summaries of the consumer notes of model 02 (the C300 and C350 groups), whose steps come before
// C400's; the fiscal printers of C400 and the utility bills of C500.

#include "efd/engine/Layout.h"

namespace efd203 {

void fontesC300C350(efd::Layout& l);
void fontesC400C500(efd::Layout& l);
// The item lines the period's C510 lines name, as a subquery of (id_item_nota, cod_item) for block 0.
std::string SqlLinhasC510DoPeriodo();

// Clauses of block C's texts that the older layouts write otherwise, each a fragment of the layout
// (efd::Trecho) with the 2011 text as its value; the conditions that begin with " AND " may be
// empty:
// C100's series before it is cut to 3 characters (its blanks taken out);
inline constexpr const char* kTrechoSerieC100 = "serie_c100";
// C100's document situation of its notes (COD_SIT), and its part of the NF-e numbers voided in the
// period (" UNION ALL" and its rows, over the C100 columns);
inline constexpr const char* kTrechoC100Situacao = "c100_situacao";
inline constexpr const char* kTrechoC100Inutilizadas = "c100_inutilizadas";
// a bought line of a rural producer's note (note `n`, line `i`, the company's parameters `pp`) whose
// ICMS the company's books leave out: C100 and C190 declare no ICMS of it;
inline constexpr const char* kTrechoSemImpostoDoProdutor = "sem_imposto_do_produtor";
// the text of note `n` C110 writes (null when there is none), and whose notes have their text line
// (" AND " and the condition over `n` and its category `ce`/`cp`);
inline constexpr const char* kTrechoC110Texto = "c110_texto";
inline constexpr const char* kTrechoC110Emissor = "c110_emissor";
// the origin of a purchase that gives goods back, which C113 lists (DS);
inline constexpr const char* kTrechoOrigemDevolucaoC113 = "origem_devolucao_c113";
// C170's description of the line (kTrechoDescricaoC170: the product's, of a purchase the
// material's, else the line's own) as the field writes it (line breaks, tabs and accents out);
inline constexpr const char* kTrechoDescrComplC170 = "descr_compl_c170";
inline constexpr const char* kTrechoDescricaoC170 = "descricao_c170";
// the lines of note `n` C170 writes (" AND " and the condition over line `i`, its material `im`);
inline constexpr const char* kTrechoC170Linhas = "c170_linhas";
// C190's value of the operation of a group of lines (the lines' totals with their freight,
// insurance, ST, IPI and expenses, less their discounts), the ST of a purchase's line `i` it sums,
// and its COD_OBS for the C100 note bound as :id_nota_fiscal;
inline constexpr const char* kTrechoVlOprC190 = "vl_opr_c190";
// That value over the group's lines `i`: each line's rounded to the cent and summed (2011), or summed
// as stored (the sum truncated where it is written).
std::string SqlValorOperacaoC190(bool linhasArredondadas);
inline constexpr const char* kTrechoC190IcmsStEntrada = "c190_icms_st_entrada";
inline constexpr const char* kTrechoC190Observacao = "c190_cod_obs";
// the COD_OBS of the consumer notes' totals C320 and C390, each an aggregate over its group's notes
// `n`;
inline constexpr const char* kTrechoC320Observacao = "c320_cod_obs";
inline constexpr const char* kTrechoC390Observacao = "c390_cod_obs";
// C390's reduction of a consumer note's line (SqlReducaoSaida);
inline constexpr const char* kTrechoReducaoC390 = "reducao_c390";
// C500's COD_INF of bill `n`; C510's classification of line `i` (the id of an item classification
// over its product's material `ipm` and its own material `im`), and the lines it writes (" AND "
// and the condition);
inline constexpr const char* kTrechoC500CodigoInformacao = "c500_cod_inf";
inline constexpr const char* kTrechoC510Classificacao = "c510_classificacao";
inline constexpr const char* kTrechoC510Linhas = "c510_linhas";
// C590's observation code (none).
inline constexpr const char* kTrechoCodObsC590 = "cod_obs_c590";

} // namespace efd203
