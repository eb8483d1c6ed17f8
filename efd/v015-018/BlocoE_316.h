#pragma once

// Block E of layout 3.1.6: the month's assessments as the assessment stored them. The ICMS
// assessment (E100, E110 with its adjustments E111, their process and documents E112 and E113,
// E115 and the obligations E116), the ICMS-ST assessment per state (E200, E210, E220, E250), the
// DIFAL and poverty-fund assessment per state (E300, E310, E311, E316) and, for an industrial
// establishment, the IPI assessment (E500, E510, E520, E530). The closer E990 is the run's.

#include "efd/engine/Layout.h"

#include <string>
#include <vector>

namespace efd316 {

// The sources of the block's records, built from the layout's named features (Leiaute316.h).
std::string SqlRegistroE110(const efd::Layout& l); // the ICMS assessment's one line
std::string SqlRegistroE111(const efd::Layout& l); // the adjustment items the file reports
std::string SqlRegistroE112(const efd::Layout& l); // an adjustment's process or collection document
// The adjustment items E111 writes without a code (an entry typed without its EFD adjustment code):
// the step before block 0 lists them under the scratch key kChaveAjustesSemCodigo (where E111 takes
// the items' own codes), and the inconsistency report's list of them is a UNION ALL branch of its rows
// (item, history, value).
inline constexpr int kChaveAjustesSemCodigo = 17;
efd::Passo PassoAjustesSemCodigo();
std::string SqlAjustesSemCodigo();
std::string SqlRegistroE113(const efd::Layout& l); // an adjustment's documents, per document item
std::string SqlRegistroE115(const efd::Layout& l); // the funds' and informative items of the listed states
std::string SqlRegistroE116(const efd::Layout& l); // the ICMS to be paid
std::string SqlRegistroE200(const efd::Layout& l); // the states of the substitution assessment
std::string SqlRegistroE210(const efd::Layout& l); // a state's substitution assessment
std::string SqlRegistroE220(const efd::Layout& l); // its adjustment items
std::string SqlRegistroE250(const efd::Layout& l); // the state's substitution obligations
std::string SqlRegistroE300(const efd::Layout& l); // the states of the DIFAL and poverty-fund assessment
std::string SqlRegistroE310(const efd::Layout& l); // a state's DIFAL and poverty-fund assessment
std::string SqlRegistroE311(const efd::Layout& l); // its DIFAL items per code
std::string SqlRegistroE316(const efd::Layout& l); // what the state's rows leave to pay
std::string SqlRegistroE500(const efd::Layout& l); // the IPI assessment's period
std::string SqlRegistroE510(const efd::Layout& l); // the notes' IPI per CFOP and IPI situation
std::string SqlRegistroE520(const efd::Layout& l); // the IPI assessment's one line
std::string SqlRegistroE530(const efd::Layout& l); // the IPI adjustment items of the month and its partials

// Declares the records of block E from the layout's features.
void DeclaraBlocoE(efd::Layout& l);
// Block 0's slot for the participants, items and units the E113 documents name.
efd::Passo PrePassoE113();
// The steps of block E in file order, from E001.
std::vector<efd::Passo> PassosBlocoE();

} // namespace efd316
