#pragma once
// The totals of a document against its analytic lines, as the validator checks them in an EFD file:
// C100 against its C190 and C170 lines, C190 against the C170 lines of its tax situation, CFOP and
// rate, C500 against C590, C590 against the C510 lines of its combination, C800 against C850, D100
// against D190, D500 against D590, H005 against H010. Documents of COD_SIT 02 to 05 carry no totals and are passed over; a rule holds
// where the document has the lines it sums (items, analytic lines). Amounts compare exactly, as the
// file writes them.
// Used by the golden tests and by the EFD benchmark on its 100,000-item file.

#include <string>
#include <vector>

namespace efdtest {

struct RegraTotal {
    std::string nome;  // "C100.VL_BC_ICMS = soma C190.VL_BC_ICMS"
    std::string fonte; // where the published guide states it
};

// Every rule, in the order the results give them.
const std::vector<RegraTotal>& RegrasTotais();

struct ResultadoTotal {
    std::string regra;
    long verificados = 0;            // parent lines (or analytic lines) the rule compared
    std::vector<std::string> falhas; // one text per line that failed: the line, its figure and the sum
    std::vector<std::size_t> linhas; // the file's line (1-based) of each failure: the parent's or the analytic line's
};

// One result per rule of RegrasTotais(), in that order.
std::vector<ResultadoTotal> VerificaTotais(const std::string& arquivo);

} // namespace efdtest

namespace efdtest {

// The failures of the rules whose name begins with one of `prefixos`, each "rule: failure".
inline std::vector<std::string> FalhasTotais(const std::string& arquivo, const std::vector<std::string>& prefixos) {
    std::vector<std::string> out;
    for (const auto& r : VerificaTotais(arquivo))
        for (const auto& prefixo : prefixos)
            if (r.regra.rfind(prefixo, 0) == 0)
                for (const auto& f : r.falhas) out.push_back(r.regra + ": " + f);
    return out;
}

// The amounts of block E that are not written with their two decimals ("42" for "42,00"), each
// "record field value": VL_AJ_APUR (E111, E220), VL_AJ_ITEM (E113), VL_INF_ADIC (E115), VL_OR (E116,
// E250, E316), E310's amounts and E510's values.
std::vector<std::string> ValoresSemDuasCasas(const std::string& arquivo);

} // namespace efdtest
