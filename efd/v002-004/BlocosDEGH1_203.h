#pragma once

// The pieces of the 2011 layout's blocks D, E, G, H and 1, one per file, and the SQL they share: the
// companies of the file and the period of a note as the 2011 file reads them from the note table.

#include "efd/engine/Layout.h"

#include <string>

namespace efd203 {

// "<coluna> IN (the companies of the file)": the companies of scratch key 1.
std::string DaEmpresas(const std::string& coluna);
// The note `n` (norda_nfe.nota_fiscal) lies in the period, by the day that puts a note in a month
// for every block of the file (Notas203.h).
std::string NoPeriodo(const std::string& n);
// The joins of the note `n` to its category (`ce` incoming, `cp` outgoing).
std::string ComCategoria(const std::string& n);
// The category of the note carries the record's switch (`efd_registro` + code, lower case) and is
// booked (livro_fiscal 1).
std::string ComChave(const std::string& registro);
// The note `n` is neither cancelled, denied nor a voided number.
std::string Utilizavel(const std::string& n);

// The item code of the outgoing line `i` (norda_nfe.item_nota), as block 0 declares it (Notas203.h).
std::string CodigoItemSaida(const std::string& i);
// A feature of the older layouts read when E210 runs: no credits of returns under substitution
// (VL_DEVOL_ST 0,00).
inline constexpr const char* kE210SemDevolucoes = "E210.sem_devolucoes";
// D590's COD_OBS is the 0460 code of the bill's complementary text (else empty).
inline constexpr const char* kD590CodigoObservacao = "D590.codigo_observacao";
// D500's COD_INF is the code of the bill's text for the tax authority (informacoes_adicionais_fisco)
// whenever it has one (else of its complementary text, when its category declares texts).
inline constexpr const char* kD500TextoFisco = "D500.texto_fisco";

void fontesBlocoD203(efd::Layout& l);
void fontesBlocoE203(efd::Layout& l);
void fontesBlocosGH203(efd::Layout& l);
void fontesBloco1_203(efd::Layout& l);

} // namespace efd203
