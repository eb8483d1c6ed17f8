#pragma once

// Block C of layout 3.1.6: the goods documents of the company group's month.
// - The ordinary invoices (models 01, 1B, 04, 55 and 65): C100 per note with its children C101,
//   C110 (C113-C116), C120, C130, C140/C141, C160, C170/C172, C190/C191 and C195/C197.
// - The fiscal printers: C400 per terminal, C405 per Z reduction with C410, C420, C460/C470, C490.
// - The utility bills: C500 with C510 and C590.
// - The CF-e: C800/C850/C855 for profile A, C860/C890/C895 for profiles B and C.
// The opener says whether any of the five groups has a document; the closer C990 is the run's.

#include "efd/engine/Layout.h"

#include <string>
#include <vector>

namespace efd316 {

// The sources of the block's records, built from the layout's named features (Leiaute316.h); the
// sources under C100 and C500 are their month's reads (efd::LeituraDoMes), keyed by the note.
std::string SqlRegistroC100(const efd::Layout& l); // one line per note of the month
std::string SqlRegistroC101(const efd::Layout& l); // the interstate shares of a note of another state
std::string SqlRegistroC110(const efd::Layout& l); // the note's observation text
std::string SqlRegistroC113(const efd::Layout& l); // the documents the note refers to
std::string SqlRegistroC114(const efd::Layout& l); // the terminal's coupon the note stands for
std::string SqlRegistroC115(const efd::Layout& l); // the pick-up and delivery places
std::string SqlRegistroC116(const efd::Layout& l); // the CF-e the note stands for
std::string SqlRegistroC120(const efd::Layout& l); // the import declarations of model 01 notes
std::string SqlRegistroC130(const efd::Layout& l); // ISSQN, IRRF and social security of a sale
std::string SqlRegistroC140(const efd::Layout& l); // the first title of a model 01 note
std::string SqlRegistroC141(const efd::Layout& l); // that title's instalments
std::string SqlRegistroC160(const efd::Layout& l); // the volumes of a 01/04 sale
std::string SqlRegistroC170(const efd::Layout& l); // the note's items
std::string SqlRegistroC172(const efd::Layout& l); // an item's ISSQN (keyed by the item)
std::string SqlRegistroC190(const efd::Layout& l); // the note's totals per CST, CFOP and rate
std::string SqlRegistroC191(const efd::Layout& l); // a C190 group's poverty fund (keyed by the group)
std::string SqlRegistroC195(const efd::Layout& l); // the note's book observations
std::string SqlRegistroC197(const efd::Layout& l); // the adjustments under a C195 line (keyed by it)
std::string SqlRegistroC400(const efd::Layout& l); // the fiscal printers of the month
std::string SqlRegistroC405(const efd::Layout& l); // a printer's Z reductions
std::string SqlRegistroC410(const efd::Layout& l); // a reduction's PIS and COFINS
std::string SqlRegistroC420(const efd::Layout& l); // a reduction's totalizers
std::string SqlRegistroC460(const efd::Layout& l); // a reduction's coupons
std::string SqlRegistroC470(const efd::Layout& l); // a coupon's items
std::string SqlRegistroC490(const efd::Layout& l); // a reduction's totals per CST, CFOP and rate
std::string SqlRegistroC500(const efd::Layout& l); // the utility bills
std::string SqlRegistroC510(const efd::Layout& l); // a bill's items
std::string SqlRegistroC590(const efd::Layout& l); // a bill's totals per CST, CFOP and rate
std::string SqlRegistroC800(const efd::Layout& l); // the CF-e of a profile A company
std::string SqlRegistroC860(const efd::Layout& l); // the CF-e of profiles B and C per equipment and day

// The model a C100 line declares over a row `a` of the note view: one of the note models, any other
// as an NF-e.
std::string SqlModeloC100(const std::string& a);
// A row `v` of the note view whose item C170 leaves out for its quantity truncated to nothing, on a
// note with other item lines ("FALSE" where the layout writes every quantity).
std::string SqlItemCortadoC170(const efd::Layout& l, const std::string& v);
// The order of the C100 lines as sort keys over a row `a` of the note view: the note's date, its
// model as C100 declares it, series, number and id. The month's note table numbers its notes by them
// (ordem_nota, kItensDoMes), and the sources of the month's many rows sort by that number.
std::string SqlChavesC100(const std::string& a);

// C170's fields, rounded or truncated as kC170Arredonda says.
efd::Campos CamposC170(const efd::Layout& l);

// Declares the records of block C from the layout's features.
void DeclaraBlocoC(efd::Layout& l);
// Block 0's participants pre-pass of C160: each carrier-volume line's participant, and each
// participant of a document C113 refers to, into key 13.
efd::Passo PrePassoC160();
// The steps of block C in file order, from C001.
std::vector<efd::Passo> PassosBlocoC();

} // namespace efd316
