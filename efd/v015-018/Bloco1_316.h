#pragma once

// Block 1 of layout 3.1.6: the indicators of the block's groups (1010), the export control (1100
// with its export notes 1105 and, for an indirect export, the purchase notes 1110), the card and
// bank receipts (1601), the value added per municipality (1400) and the NF-e issued in contingency with their voided numbers (1700, 1710).
// Block 0's pre-passes read the same sources for the participants, items and units they name.

#include "efd/engine/Layout.h"

#include <string>
#include <vector>

namespace efd316 {

// The sources of the block's records, built from the layout's named features (Leiaute316.h).
std::string SqlRegistro1100(const efd::Layout& l); // the export invoices of the period
std::string SqlRegistro1105(const efd::Layout& l); // the items of an invoice's export notes
std::string SqlRegistro1400(const efd::Layout& l); // the value added per municipality
std::string SqlRegistro1600(const efd::Layout& l); // the card receipts by operator and type of fee
std::string SqlRegistro1601(const efd::Layout& l); // the card and bank receipts
std::string SqlRegistro1700(const efd::Layout& l); // the ranges of NF-e issued in contingency
std::string SqlRegistro1710(const efd::Layout& l); // the voided numbers within a range

// An export declaration (1100) is written only with its notes' items (1105): the row of one without
// any goes into kChave1100SemNotas, which the run's inconsistency report lists (SqlExportacoesSemNotas,
// a "UNION ALL" branch of its lists). The preparation's step kLimpaListas clears that key.
inline constexpr int kChave1100SemNotas = 19;
inline constexpr const char* kLimpaListas = "limpaListas";
bool Linha1100ComNotas(efd::Execucao& e);
// Whether the file has an 1100 line: an export declaration with its notes.
bool TemExportacaoComNotas(efd::Execucao& e);
std::string SqlExportacoesSemNotas();

void DeclaraBloco1(efd::Layout& l);
// The block's steps in file order, from 1001; the closer 1990 is the run's.
std::vector<efd::Passo> PassosBloco1();
// Block 0's pre-passes of 1400 (the units of the value-added lines into key 11, the products of
// those without DIPAM code into key 10), of 1601 (card operators, intermediaries and bank agencies into key 13) and
// of 1100 to 1110 (the export notes' items into key 10 with their units in key 11, the suppliers of
// the purchases 1110 reads under them into key 13 and the purchase units into key 11: under an
// indirect export's notes alone where k1110PassoSoIndiretas says so).
efd::Passo PrePasso1400();
efd::Passo PrePasso1601();
efd::Passo PrePasso1100();

} // namespace efd316
