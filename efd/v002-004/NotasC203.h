#pragma once

// What the 2011 file's sources share when they read the raw notes (norda_nfe.nota_fiscal `n`) and
// their item lines (norda_nfe.item_nota `i`) of the companies of scratch key 1: the note's
// category and the record switches on it, its document situation, its invoice model, the code an
// item line is declared under, and the formats of the texts the file writes. Each function gives
// a piece of SQL over the aliases it names.
//
// The note table keeps facts, not codes: the situation comes from norda_nfe.situacao_nfe(n) ('C'
// cancelled, 'G' denied, 'I' number voided), the complementary text is n.observacoes, the
// recipient n.id_entidade with the document (n.cpf_cnpj, n.rg_inscricao) the note names, and the
// note's amounts are the sums of its item lines.

#include <string>

namespace efd203::notasC {

// The joins of note `n`'s category (incoming `ce`, sales `cp`) and of the category's document
// model (`md`).
std::string SqlJuntaCategoria(const std::string& n = "n");
// The category of note `n` carries record `registro`'s switch ("c100") and books the note
// (livro_fiscal 1); with `livro` false the switch alone.
std::string SqlChave(const std::string& registro, bool livro = true);
// The category's model code trimmed, null without one.
std::string SqlModeloCategoria();
// The invoice model of C100 and C170: the category's when it is 01, 1B, 04 or 55, else "55".
std::string SqlModeloNota();
// The document situation (COD_SIT) of note `n`: "02" cancelled, "04" denied by the company's own
// issue, "05" a number voided, "06" complementary, else "00"; with `oito`, an outgoing note of a
// category with C114's switch is "08" before the complementary case.
std::string SqlSituacao(const std::string& n = "n", bool oito = false);
// Incoming notes `n` by the later of their entry and issue dates, outgoing ones by issue, in the
// run's period.
std::string SqlNoPeriodo(const std::string& n = "n");
// Note `n` of a company of the file (scratch key 1).
std::string SqlDaEmpresa(const std::string& n = "n");

// The joins an item code reads for item `i`: its product (`ip`) with the product's material
// (`ipm`), and its own material (`im`).
std::string SqlJuntaItem(const std::string& i = "i");
// The code item line `i` of note `n` is declared under: block 0's (0200 describes it).
std::string SqlCodigoItem(const std::string& i = "i", const std::string& n = "n");

// Texts: an amount truncated (or rounded) to 2 decimals with a decimal comma; a quantity to 3;
// a plain number in its shortest form with a decimal comma; a date DDMMYYYY; a CST of three and
// of two digits; a CFOP of four.
std::string SqlDinheiro(const std::string& valor);
std::string SqlDinheiroArredondado(const std::string& valor);
std::string SqlQuantidade(const std::string& valor);
std::string SqlSimples(const std::string& valor);
std::string SqlData(const std::string& valor);
std::string SqlCst3(const std::string& cst);
std::string SqlCst2(const std::string& cst);
std::string SqlCfop(const std::string& cfop);
// The information code of note id `id`: its last six digits.
std::string SqlCodigoInformacao(const std::string& id);
// The complementary text of note `n`: its line breaks and runs of blanks one blank, without
// accents, to 247 characters, trimmed (0450's text of the note).
std::string SqlTextoComplementar(const std::string& n = "n");
// The total of item line `i` as the sums, the single values and the reductions of block C (and of
// the bills' D510 and D590) take it: the layout's fragment over `i`, the total rounded to 2 decimals
// in 2011 (the 2009 file sums the stored totals and truncates the sum).
inline constexpr const char* kTrechoTotalItem = "total_item";
std::string SqlTotalItem();
// Whether a sale (category `cp`) complements another note, as its reduction reads it: the layout's
// fragment, the category's nota_complemento in 2011 (the 2009 file knows no such case: 0).
inline constexpr const char* kTrechoComplementoSaida = "complemento_saida";

// The reduction amount of an outgoing item `i` of note `n` (category `cp`), rounded; and its base
// less it where the note complements another.
std::string SqlReducaoSaida(const std::string& i = "i", const std::string& n = "n");
std::string SqlBaseReduzidaSaida(const std::string& i = "i", const std::string& n = "n");
// The reduction of an item by its rate over its total: what C190 and C320 take off the base.
std::string SqlReducaoPelaTaxa(const std::string& i = "i");
// Line `i` is goods sold to the consumer: a CFOP of 5 and a total (the consumer notes' summaries).
std::string SqlItemDeVenda(const std::string& i = "i");

} // namespace efd203::notasC
