#pragma once

// The rules by which the 2011 file reads the note table itself (norda_nfe.nota_fiscal and its
// item lines) instead of the item views: the month a note falls in, the switches of its category,
// the situations that leave it out, the model rule and the code an item line is declared under.
// Every source of the layout that selects notes builds its text from these, so that block 0
// declares exactly what blocks C, D and 1 name.
//
// The texts name the note `n` and, through SqlCategorias, its category as `ce` (incoming,
// norda_mat.categoria_nota_entrada) or `cp` (outgoing, norda_ven.categoria_pedido): one of the two
// is null on every row.

#include <string>
#include <vector>

namespace efd203 {

// The day that puts note `n` in a month: the later of entry and issue for an incoming note, the
// issue for an outgoing one; and that day within the run's period (:data_inicial, :data_final).
std::string SqlDataDaNota(const std::string& n);
std::string SqlNotaNoPeriodo(const std::string& n);
// A day (or time) of the run's period, its last day whole.
std::string SqlNoPeriodo(const std::string& coluna);

// The joins of the note's category (aliases ce and cp).
std::string SqlCategorias(const std::string& n);
// A switch of the category (efd_registro + the record code), 0 when the note has no category.
std::string SqlBandeira(const std::string& registro);
// Every switch named is on and the category books the note (livro_fiscal 1).
std::string SqlNoLivro(const std::vector<std::string>& registros);

// The note is not left out by its situation: neither cancelled (02), nor denied (04), nor a voided
// number (05). `denegadaSoPropria`: a denial counts only on a note the company issued (0400, 0450,
// block C), else on any.
std::string SqlUtilizavel(const std::string& n, bool denegadaSoPropria);

// The model of the note as C100 writes it: its category's model when it is 01, 1B, 04 or 55, else
// 55; and the model rule: a note of model 55 counts only when a third party issued it.
std::string SqlModelo();
std::string SqlRegraModelo(const std::string& n);

// The code an item line `i` of note `n` is declared under (0200, C170, C321, C370, C470): of an
// outgoing line by the kind of its product's material (else of its own material): a product (P)
// its product code; a bought material or a service (M, S) its product code when that already
// begins with M, else M and the material; any other its product, else its product code, "-" and
// the line's id. Of an incoming line: a note taken from an outside file (origem FE) its product
// code with a leading E; else by the kind of its material as above, a material of no kind "M" and
// the material (its principal product's material) or, without a principal product, "M" and the
// line's product code.
// The code is the layout's fragment (kTrechoCodigoItemSaida, kTrechoCodigoItemEntrada) over the
// line's product and material codes, its id and its note's origin, as `x`; the 2011 fragments are
// the rules above (SqlCodigoItemSaidaDe, SqlCodigoItemEntradaDe over `x`).
std::string SqlCodigoItemSaida(const std::string& i);
std::string SqlCodigoItemEntrada(const std::string& i, const std::string& n);
std::string SqlCodigoItemSaidaDe(const std::string& i);
std::string SqlCodigoItemEntradaDe(const std::string& i, const std::string& n);
inline constexpr const char* kTrechoCodigoItemSaida = "codigo_item_saida";
inline constexpr const char* kTrechoCodigoItemEntrada = "codigo_item_entrada";
std::string SqlCodigoItem(const std::string& i, const std::string& n);

// The profile (IND_PERFIL) of a company `e`, as 0000 writes it: the layout's fragment over `e`, the
// company's stored profile in 2011 (e.perfil_efd).
inline constexpr const char* kTrechoPerfil = "perfil_efd";
// The file's profile as 0000 writes it, over the header company (:codigo_empresa): a company without
// one, or with a blank one, is B. C500 and D500 list the bills the companies sold by it.
std::string SqlPerfilDoArquivo();

} // namespace efd203

namespace efd {
class Layout;
}

namespace efd203 {

// Drops, from every source of the layout, the bindings of parameters its text (fragments expanded)
// does not name: the later layouts' company group named the run's company in every text, and a
// query refuses a value for a parameter it has not. Run once the layout's sources are declared.
void LigaSoOQueOTextoNomeia(efd::Layout& l);

} // namespace efd203
