#pragma once

// The pieces of the 2011 layout's blocks D, E, G, H and 1, one per file, and the SQL they share: the
// companies of the file and the period of a note as the 2011 file reads them from the note table.

#include "efd/engine/Layout.h"

#include <string>

namespace efd203 {

// "<coluna> IN (the companies of the file)": the companies of scratch key 1.
std::string DaEmpresas(const std::string& coluna);
// The note `n` (norda_nfe.nota_fiscal) lies in the period: an incoming one by its entry date, an
// outgoing one by its issue date.
std::string NoPeriodo(const std::string& n);
// The joins of the note `n` to its category (`ce` incoming, `cp` outgoing).
std::string ComCategoria(const std::string& n);
// The category of the note carries the record's switch (`efd_registro` + code, lower case) and is
// booked (livro_fiscal 1).
std::string ComChave(const std::string& registro);
// The note `n` is neither cancelled, denied nor a voided number.
std::string Utilizavel(const std::string& n);

// The item code of the outgoing line `i` (norda_nfe.item_nota): by the material of its product (else
// its own material) a product's code, a bought material's "M" and number, or, for any other kind,
// the product's code, else the line's code and id.
std::string CodigoItemSaida(const std::string& i);

void fontesBlocoD203(efd::Layout& l);
void fontesBlocoE203(efd::Layout& l);
void fontesBlocosGH203(efd::Layout& l);
void fontesBloco1_203(efd::Layout& l);

} // namespace efd203
