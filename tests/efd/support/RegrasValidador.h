#pragma once
// The rules the tax authority's validator applies to an EFD file of any layout (COD_VER 002 to
// 018), each as the guide of the file's year states it, over the file's lines alone:
// - the field counts of the published layout and block 9 (LeiautePublicado, VerificaBloco9);
// - the documents' totals against their analytic lines (VerificaTotais);
// - a document of COD_SIT 02, 03, 04 or 05 (C100, C500, C800, D100, D500) fills only the fields the
//   guide lists for it and has no record under it; COD_SIT 05 only for the models that year admits;
// - every record stands under the record the layout makes its parent (C114 under C110, D190 under D100);
// - the keys the guide makes unique (0150 COD_PART, 0190 UNID, 0200 COD_ITEM, 0400 COD_NAT, 0450
//   COD_INF, 0460 COD_OBS; C190's CST, CFOP and rate in its C100; H010's item, owner and participant
//   in its H005; CFOP and CST_IPI of E510 in its E500);
// - every code a record names is declared in block 0, and every participant (0150), unit (0190),
//   item (0200, or its 0220), nature (0400), text (0450) and observation (0460) is named by some
//   record (Referencias.h);
// - an NF-e, NFC-e or CT-e carries its 44-digit access key, its check digit right, naming the
//   document's issuer (and for the company's own, the state 0000 names), model, series and number; a
//   participant in Brazil its CNPJ or CPF, one abroad neither and no Brazilian city; every CNPJ and
//   CPF (company, accountant, participants, C115, C800, D160) its check digits;
// - 0000: a CNPJ or a CPF, the purpose, profile and activity of the tables, E500 only for an industry;
// - the CIAP's goods (0300): a component under a good, an asset's account, a good's use (0305);
// - C100's number above zero, an NFC-e a sale naming nobody with CFOP 5 lines; C170's quantity and
//   one first digit of CFOP per note, an exit's tax as its CST says; a reduced base's reduction in C190;
//   a note's C170 and C190 of the same combinations of CST, CFOP and rate;
// - each block's IND_MOV as its records say, and 1010 in every file from 2013;
// - D100 and D500: a number, a model of the table, a carrier's bill only as an entry, a sold
//   communication service its subscriber's kind; D190 and D590: a CST of national origin, a
//   reduction only of a reduced base; the CIAP (G110 an assessment's period, G125 a declared good's
//   movement of the table's kinds); the inventory by DT_FIN, in each item's unit, of some value;
//   1105's model, number and key, and 1400's value;
// - an NF-e the company issued has C170 only with C176, and C110 or C120 only from July 2012;
// - a document in force (C100, D100) its payment and freight indicators, of its year's codes; a
//   note a participant issued (C100) only as an entry; the fields the layout makes obligatory
//   filled (0000, 0005, 0100, 0150, 0190, 0200, C100 by its situation, E111, E116, E250, E530,
//   H010); E530's code of the federal table, a credit's or a debit's as its IND_AJ says;
// - a parent has the children it must have (a document in force its analytic lines, 1100 its 1105,
//   each assessment of block E its figures);
// - records in force by the year: block K and 0210 from 2016, D195 and D197 from July 2012; in
//   2016 an E300 for every state of a 0015 line;
// - block E's amounts are written with two decimals, and so is every field of two decimals of the
//   other blocks (amounts, rates in percent, weights);
// - the codes of the guide's tables: 0500's nature and kind (its date, and 0600's, by DT_FIN), CST_ICMS, the CFOP's direction by the
//   document's IND_OPER, the obligations' COD_OR (table 5.4), 0200's TIPO_ITEM, a municipality of
//   seven digits in Brazil whose first two are a state's (the company's: the state 0000 names);
// - the dates: a period within one month, E100 and E500 covering it, E200 and E300 inside it, the
//   documents issued and entered by its end; the obligations' due dates and months of reference;
// - the CIAP month (G110) by its formulas;
// - stock in the inventory (H010) and in block K (K200): held by the company or by or for a third
//   party it names, K200 on its period's last day; the inventory's reason (H005 MOT_INV); 1010's
//   answers S or N.
// Used by the golden-wide test (efd_totais_test) and by the demo over every EFD file it leaves.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace efdtest {

struct FalhaValidador {
    std::string regra;
    std::size_t linha = 0; // 1-based; 0 where the rule is about the whole file (block 9)
    std::string texto;
};

struct ResultadoValidador {
    std::map<std::string, long> verificados; // per rule: the lines (documents, keys, codes) it looked at
    std::vector<FalhaValidador> falhas;      // by rule in RegrasValidador()'s order, then by line
};

// The check digit of an access key's first 43 digits (modulo 11, weights 2 to 9 from the right).
char DigitoDaChave(const std::string& digitos);

// Every rule's name, in the order of the results.
const std::vector<std::string>& RegrasValidador();

ResultadoValidador ValidaArquivo(const std::string& arquivo);

// The count of failures of each rule that failed.
std::map<std::string, std::size_t> FalhasPorRegra(const ResultadoValidador& r);

// One line per rule: lines checked, failures and the first failure ("line N: text").
std::string TabelaValidador(const ResultadoValidador& r);

} // namespace efdtest
