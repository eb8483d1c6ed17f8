#include "tests/efd/support/LeiautePublicado.h"

#include "tests/efd/support/VerificaBloco9.h"

namespace efdtest {

namespace {

using Tabela = std::map<std::string, std::size_t>;

// Layout 018 (from January 2024), the records this system writes and their siblings.
Tabela leiaute018() {
    return {
        // Block 0
        {"0000", 15}, {"0001", 2}, {"0002", 2}, {"0005", 10}, {"0015", 3}, {"0100", 14}, {"0150", 13},
        {"0175", 4}, {"0190", 3}, {"0200", 13}, {"0205", 5}, {"0206", 2}, {"0210", 4}, {"0220", 4},
        {"0300", 7}, {"0305", 4}, {"0400", 3}, {"0450", 3}, {"0460", 3}, {"0500", 7}, {"0600", 4},
        {"0990", 2},
        // Block B
        {"B001", 2}, {"B990", 2},
        // Block C
        {"C001", 2}, {"C100", 29}, {"C101", 4}, {"C110", 3}, {"C111", 3}, {"C113", 10}, {"C114", 6},
        {"C115", 10}, {"C116", 6}, {"C120", 6}, {"C130", 8}, {"C140", 7}, {"C141", 4}, {"C160", 7},
        {"C170", 38}, {"C172", 4}, {"C190", 12}, {"C191", 4}, {"C195", 3}, {"C197", 8}, {"C400", 5},
        {"C405", 7}, {"C410", 3}, {"C420", 5}, {"C425", 7}, {"C460", 10}, {"C465", 3}, {"C470", 11},
        {"C490", 8}, {"C500", 40}, {"C510", 21}, {"C590", 11}, {"C591", 3}, {"C595", 3}, {"C597", 8}, {"C800", 17},
        {"C850", 8}, {"C855", 3}, {"C857", 8}, {"C860", 6}, {"C890", 8}, {"C895", 3}, {"C897", 8},
        {"C990", 2},
        // Block D
        {"D001", 2}, {"D100", 25}, {"D101", 4}, {"D110", 5}, {"D120", 5}, {"D130", 14}, {"D160", 8},
        {"D162", 10}, {"D190", 9}, {"D195", 3}, {"D197", 8}, {"D500", 24}, {"D510", 20}, {"D590", 11},
        {"D990", 2},
        // Block E
        {"E001", 2}, {"E100", 3}, {"E110", 15}, {"E111", 4}, {"E112", 6}, {"E113", 10}, {"E115", 4},
        {"E116", 10}, {"E200", 4}, {"E210", 15}, {"E220", 4}, {"E250", 10}, {"E300", 4}, {"E310", 22},
        {"E311", 4}, {"E316", 10}, {"E500", 4}, {"E510", 6}, {"E520", 8}, {"E530", 7}, {"E990", 2},
        // Blocks G and H
        {"G001", 2}, {"G110", 10}, {"G125", 10}, {"G126", 9}, {"G130", 9}, {"G140", 9}, {"G990", 2},
        {"H001", 2}, {"H005", 4}, {"H010", 11}, {"H020", 4}, {"H990", 2},
        // Block K
        {"K001", 2}, {"K010", 2}, {"K100", 3}, {"K200", 6}, {"K220", 6}, {"K230", 6}, {"K235", 5},
        {"K250", 4}, {"K255", 5}, {"K260", 7}, {"K265", 4}, {"K290", 4}, {"K291", 3}, {"K292", 3},
        {"K300", 2}, {"K301", 3}, {"K302", 3}, {"K990", 2},
        // Block 1
        {"1001", 2}, {"1010", 14}, {"1100", 12}, {"1105", 7}, {"1110", 10}, {"1400", 4}, {"1601", 6},
        {"1700", 8}, {"1710", 3}, {"1990", 2},
        // Block 9
        {"9001", 2}, {"9900", 3}, {"9990", 2}, {"9999", 2},
    };
}

// Layout 017 (2023). The 2024 layout added fields only to records this table does not hold (1391,
// E240) and renumbered D700's, so the records above have the same counts in both.
Tabela leiaute017() { return leiaute018(); }

// Layout 016 (2022): 017 added the observations of the CF-e and their adjustments (C855, C857, C895,
// C897) and block K's layout type (K010); the other records above have the same counts.
Tabela leiaute016() {
    Tabela t = leiaute017();
    for (const char* r : {"C855", "C857", "C895", "C897", "K010"}) t.erase(r);
    return t;
}

// Layout 015 (2021): 016 added the card receipts by intermediary (1601, which replaced 1600), the
// bar code of a unit conversion (0220) and the references of C500's utility bills to other documents,
// the injected energy and the other deductions (seven fields after COD_CTA).
Tabela leiaute015() {
    Tabela t = leiaute016();
    t.erase("1601");
    t["1600"] = 4;
    t["0220"] = 3;
    t["C500"] = 33;
    return t;
}

// Layout 014 (2020): 015 changed none of the records above (it added C181 and C186).
Tabela leiaute014() { return leiaute015(); }

// Layout 013 (2019): 014 added the establishment's class (0002), C500's six fields after
// COD_GRUPO_TENSAO (CHV_DOCe to COD_CTA), G130's NUM_DA, G140's quantities and ICMS values, and 1010's
// IND_REST_RESSARC_COMPL_ICMS. The transport documents' adjustments (D197) are in force since July
// 2012 (006).
Tabela leiaute013() {
    Tabela t = leiaute014();
    t.erase("0002");
    t["C500"] = 27;
    t["G130"] = 8;
    t["G140"] = 3;
    t["1010"] = 13;
    return t;
}

// Layout 012 (2018): 013 added block B, C191 (the poverty fund of C190), C170's VL_ABAT_NT, the joint
// production of block K (K290 to K302) and 1010's IND_GIAF1, IND_GIAF3 and IND_GIAF4.
Tabela leiaute012() {
    Tabela t = leiaute013();
    for (const char* r : {"B001", "B990", "C191", "K290", "K291", "K292", "K300", "K301", "K302"}) t.erase(r);
    t["C170"] = 37;
    t["1010"] = 10;
    return t;
}

// Layout 011 (2017): 012 added D100's cities of origin and destination and K220's QTD_DEST.
Tabela leiaute011() {
    Tabela t = leiaute012();
    t["D100"] = 23;
    t["K220"] = 5;
    return t;
}

// Layout 010 (2016): 011 added 0200's CEST, the access key of C113's and E113's documents (CHV_DOCe),
// E310's split of the poverty fund from the rate difference (14 fields before) and the reprocessing
// of block K (K260, K265).
Tabela leiaute010() {
    Tabela t = leiaute011();
    t.erase("K260");
    t.erase("K265");
    t["0200"] = 12;
    t["C113"] = 9;
    t["E113"] = 9;
    t["E310"] = 14;
    return t;
}

// Layout 009 (2015): 010 added the rate difference and the poverty fund of sales to consumers of
// other states (C101, D101, E300, E310, E311, E312, E313, E316), block K (K001 to K990) and the
// components of a produced item (0210): "O bloco K entrará em vigor na EFD a partir de 2016" (guide
// 2.0.16). The other records above have the same counts.
Tabela leiaute009() {
    Tabela t = leiaute010();
    for (const char* r : {"C101", "D101", "E300", "E310", "E311", "E312", "E313", "E316", "0210", "K001", "K100",
                          "K200", "K220", "K230", "K235", "K250", "K255", "K990"})
        t.erase(r);
    return t;
}

// Layout 008 (2014): 009 added H010's value for the income tax (VL_ITEM_IR); the other records above
// have the same counts.
Tabela leiaute008() {
    Tabela t = leiaute009();
    t["H010"] = 10;
    return t;
}

// Layout 007 (2013): 008 changed none of the records above.
Tabela leiaute007() {
    return leiaute008();
}

// Layout 006 (July to December 2012): 2013 changed none of the records above.
Tabela leiaute006() { return leiaute007(); }

// Layout 005 (January to June 2012): 006 added the obligations of block 1 (1010), H005's reason of
// the inventory (MOT_INV), the inventory's tax information (H020) and the transport documents'
// observations and their adjustments ("Informar registros D195 e D197 somente a partir de julho de
// 2012", guide 2.0.10, D100).
Tabela leiaute005() {
    Tabela t = leiaute006();
    t.erase("1010");
    t.erase("H020");
    t.erase("D195");
    t.erase("D197");
    t["H005"] = 3;
    return t;
}

// Layout 004 (2011): the guide lists no change of records from 2011 to January 2012 (its changes are
// those of 2011 and of July 2012). The 2011 file also writes the sales to consumers on model-02
// notes: the daily summary (C300, its cancelled numbers C310, analytic lines C320 and items C321) and
// the note itself (C350, its items C370, analytic lines C390).
Tabela leiaute004() {
    Tabela t = leiaute005();
    t["C300"] = 11;
    t["C310"] = 2;
    t["C320"] = 9;
    t["C321"] = 10;
    t["C350"] = 12;
    t["C370"] = 7;
    t["C390"] = 9;
    return t;
}

// Layout 003 (2010): 2011 added the CIAP of block G (G001 to G990). The 2010 file writes no asset,
// account or cost centre of block 0 (0300, 0305, 0500, 0600): the guide of that year could not be
// consulted for their fields, so they are left out, and a 2010 file that wrote one fails here. The
// other records above have the counts of 2011: 2010 already had C120's drawback act (NUM_ACDRAW),
// C190's observation (COD_OBS), C500's kind of connection and voltage group (TP_LIGACAO,
// COD_GRUPO_TENSAO) and D500's kind of subscriber (TP_ASSINANTE), which 2009 lacked.
Tabela leiaute003() {
    Tabela t = leiaute004();
    for (const char* r : {"G001", "G110", "G125", "G126", "G130", "G140", "G990", "0300", "0305", "0500", "0600"})
        t.erase(r);
    return t;
}

// Layout 002 (2009): 2010 added C120's NUM_ACDRAW (5 fields before), C190's COD_OBS (11), C500's
// TP_LIGACAO and COD_GRUPO_TENSAO (25, ending with VL_COFINS) and D500's TP_ASSINANTE (23, ending with
// COD_CTA). The 2009 file writes the last entry of goods under substitution under a note's items
// (C176, nine fields up to VL_UNIT_BC_ST, before the later layouts' fields of the reimbursement). The
// guide of that year could not be consulted for the contingency forms (1700, 1710), which the 2009
// file does not write: their counts are 2010's.
Tabela leiaute002() {
    Tabela t = leiaute003();
    t["C120"] = 5;
    t["C176"] = 9;
    t["C190"] = 11;
    t["C500"] = 25;
    t["D500"] = 23;
    return t;
}

} // namespace

const Tabela& CamposPublicados(const std::string& codVer) {
    static const std::map<std::string, Tabela> tabelas = {
        {"002", leiaute002()}, {"003", leiaute003()}, {"004", leiaute004()}, {"005", leiaute005()},
        {"006", leiaute006()}, {"007", leiaute007()}, {"008", leiaute008()},
        {"009", leiaute009()}, {"010", leiaute010()}, {"011", leiaute011()}, {"012", leiaute012()},
        {"013", leiaute013()}, {"014", leiaute014()}, {"015", leiaute015()}, {"016", leiaute016()},
        {"017", leiaute017()}, {"018", leiaute018()}};
    static const Tabela nenhuma;
    auto it = tabelas.find(codVer);
    return it == tabelas.end() ? nenhuma : it->second;
}

::testing::AssertionResult CamposDoLeiaute(const std::string& arquivo) {
    const auto linhas = Linhas(arquivo);
    if (linhas.empty() || linhas[0].size() < 2 || linhas[0][0] != "0000")
        return ::testing::AssertionFailure() << "the file does not begin with 0000";
    const std::string codVer = linhas[0][1];
    const Tabela& tabela = CamposPublicados(codVer);
    if (tabela.empty()) return ::testing::AssertionFailure() << "no published field counts for COD_VER " << codVer;
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        const std::string reg = l.empty() ? std::string() : l[0];
        auto it = tabela.find(reg);
        if (it == tabela.end())
            return ::testing::AssertionFailure()
                   << "line " << n + 1 << ": record " << reg << " is not in the layout of COD_VER " << codVer;
        if (l.size() != it->second)
            return ::testing::AssertionFailure() << "line " << n + 1 << ": " << reg << " has " << l.size()
                                                 << " fields, the layout of COD_VER " << codVer << " gives "
                                                 << it->second;
    }
    return ::testing::AssertionSuccess();
}

} // namespace efdtest
