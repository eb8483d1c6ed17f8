#pragma once
// What an EFD file names that its block 0 does not declare: every participant (COD_PART, 0150),
// unit (UNID, 0190), item (COD_ITEM, 0200), complementary information (COD_INF, 0450),
// observation (COD_OBS, 0460) and cost centre (COD_CCUS, 0600) a record names must have its
// line there. Each miss is "record value" (an empty field names nothing); a file that declares all
// gives none. The fields are found by their place, which is the same in every layout that has the
// record (a record's later fields come after these). 1400's COD_ITEM_IPM is the state's own
// table's code, not an item of 0200.
#include "tests/efd/support/VerificaBloco9.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace efdtest {

inline std::vector<std::string> NaoDeclarados(const std::string& arquivo) {
    struct Uso {
        const char* registro;
        std::size_t campo; // REG is field 0
        const char* cadastro;
    };
    static const Uso usos[] = {
        // block 0's own references
        {"0200", 5, "0190"}, {"0210", 1, "0200"}, {"0220", 1, "0190"}, {"0305", 1, "0600"},
        // block C
        {"C100", 3, "0150"}, {"C110", 1, "0450"}, {"C113", 3, "0150"}, {"C160", 1, "0150"},
        {"C170", 2, "0200"}, {"C170", 5, "0190"}, {"C190", 11, "0460"}, {"C195", 1, "0460"}, {"C197", 3, "0200"},
        {"C320", 8, "0460"}, {"C390", 8, "0460"},
        {"C425", 1, "0200"}, {"C425", 3, "0190"}, {"C470", 1, "0200"}, {"C470", 4, "0190"},
        {"C500", 3, "0150"}, {"C500", 22, "0450"}, {"C510", 2, "0200"}, {"C510", 5, "0190"},
        {"C510", 17, "0150"}, {"C595", 1, "0460"}, {"C597", 3, "0200"}, {"C855", 1, "0460"},
        {"C857", 3, "0200"}, {"C895", 1, "0460"}, {"C897", 3, "0200"},
        // block D
        {"D100", 3, "0150"}, {"D100", 21, "0450"}, {"D110", 2, "0200"}, {"D195", 1, "0460"}, {"D197", 3, "0200"},
        {"D500", 3, "0150"}, {"D500", 19, "0450"}, {"D510", 2, "0200"}, {"D510", 5, "0190"},
        {"D510", 16, "0150"}, {"D590", 10, "0460"},
        // block E
        {"E113", 1, "0150"}, {"E113", 7, "0200"},
        // blocks G, H and K
        {"G130", 2, "0150"}, {"G140", 2, "0200"}, {"G140", 4, "0190"},
        {"H010", 1, "0200"}, {"H010", 2, "0190"}, {"H010", 7, "0150"},
        {"K200", 2, "0200"}, {"K200", 5, "0150"}, {"K210", 4, "0200"}, {"K215", 1, "0200"},
        {"K220", 2, "0200"}, {"K220", 3, "0200"}, {"K230", 4, "0200"}, {"K235", 2, "0200"},
        {"K235", 4, "0200"}, {"K250", 2, "0200"}, {"K255", 2, "0200"}, {"K255", 4, "0200"},
        {"K260", 2, "0200"}, {"K265", 1, "0200"}, {"K291", 1, "0200"}, {"K292", 1, "0200"},
        {"K301", 1, "0200"}, {"K302", 1, "0200"},
        // block 1
        {"1105", 6, "0200"}, {"1110", 1, "0150"}, {"1110", 9, "0190"},
        {"1600", 1, "0150"}, {"1601", 1, "0150"}, {"1601", 2, "0150"},
    };
    const auto todas = Linhas(arquivo);
    std::map<std::string, std::set<std::string>> declarados;
    // Each register's code is its second field; 0600's cost centre its third (after DT_ALT).
    for (const auto& l : todas) {
        const std::size_t codigo = !l.empty() && l[0] == "0600" ? 2 : 1;
        if (l.size() > codigo) declarados[l[0]].insert(l[codigo]);
    }
    std::vector<std::string> faltam;
    for (const auto& l : todas)
        for (const auto& u : usos)
            if (!l.empty() && l[0] == u.registro && l.size() > u.campo && !l[u.campo].empty() &&
                !declarados[u.cadastro].count(l[u.campo]))
                faltam.push_back(l[0] + " " + l[u.campo]);
    return faltam;
}

} // namespace efdtest
