#pragma once
// What an EFD file names that its block 0 does not declare: every participant (COD_PART, 0150),
// unit (UNID, 0190), item (COD_ITEM, 0200), complementary information (COD_INF, 0450),
// observation (COD_OBS, 0460) and cost centre (COD_CCUS, 0600) a record names must have its
// line there. Each miss is "record value" (an empty field names nothing); a file that declares all
// gives none. The fields are found by their place, which is the same in every layout that has the
// record (a record's later fields come after these). 1400's COD_ITEM_IPM is the state's own
// table's code, not an item of 0200.
// The validator's rules (RegrasValidador) take the same table with the accounts (COD_CTA, 0500) and
// natures of operation (COD_NAT, 0400) besides, each miss with its line, and the participants 0150
// declares that no record names.
#include "tests/efd/support/VerificaBloco9.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace efdtest {

struct UsoDeCadastro {
    const char* registro;
    std::size_t campo; // REG is field 0
    const char* cadastro;
};

// Every field that names a line of block 0, and the record that declares it.
inline const std::vector<UsoDeCadastro>& UsosDeCadastro() {
    static const std::vector<UsoDeCadastro> usos = {
        // block 0's own references
        {"0200", 5, "0190"}, {"0210", 1, "0200"}, {"0220", 1, "0190"}, {"0305", 1, "0600"},
        // block C
        {"C100", 3, "0150"}, {"C110", 1, "0450"}, {"C113", 3, "0150"}, {"C160", 1, "0150"}, {"C165", 1, "0150"},
        {"C170", 2, "0200"}, {"C170", 5, "0190"}, {"C170", 11, "0400"}, {"C170", 36, "0500"},
        {"C190", 11, "0460"}, {"C195", 1, "0460"}, {"C197", 3, "0200"},
        {"C320", 8, "0460"}, {"C321", 1, "0200"}, {"C321", 3, "0190"}, {"C370", 2, "0200"}, {"C370", 4, "0190"},
        {"C390", 8, "0460"},
        {"C425", 1, "0200"}, {"C425", 3, "0190"}, {"C470", 1, "0200"}, {"C470", 4, "0190"},
        {"C500", 3, "0150"}, {"C500", 22, "0450"}, {"C500", 32, "0500"}, {"C510", 2, "0200"}, {"C510", 5, "0190"},
        {"C510", 17, "0150"}, {"C510", 20, "0500"}, {"C595", 1, "0460"}, {"C597", 3, "0200"}, {"C855", 1, "0460"},
        {"C857", 3, "0200"}, {"C895", 1, "0460"}, {"C897", 3, "0200"},
        // block D
        {"D100", 3, "0150"}, {"D100", 21, "0450"}, {"D100", 22, "0500"}, {"D110", 2, "0200"}, {"D130", 1, "0150"},
        {"D130", 2, "0150"}, {"D195", 1, "0460"}, {"D197", 3, "0200"},
        {"D500", 3, "0150"}, {"D500", 19, "0450"}, {"D500", 22, "0500"}, {"D510", 2, "0200"}, {"D510", 5, "0190"},
        {"D510", 16, "0150"}, {"D510", 19, "0500"}, {"D590", 10, "0460"},
        // block E
        {"E113", 1, "0150"}, {"E113", 7, "0200"},
        // blocks G, H and K
        {"G130", 2, "0150"}, {"G140", 2, "0200"}, {"G140", 4, "0190"},
        {"H010", 1, "0200"}, {"H010", 2, "0190"}, {"H010", 7, "0150"}, {"H010", 9, "0500"},
        {"K200", 2, "0200"}, {"K200", 5, "0150"}, {"K210", 4, "0200"}, {"K215", 1, "0200"},
        {"K220", 2, "0200"}, {"K220", 3, "0200"}, {"K230", 4, "0200"}, {"K235", 2, "0200"},
        {"K235", 4, "0200"}, {"K250", 2, "0200"}, {"K255", 2, "0200"}, {"K255", 4, "0200"},
        {"K260", 2, "0200"}, {"K265", 1, "0200"}, {"K291", 1, "0200"}, {"K292", 1, "0200"},
        {"K301", 1, "0200"}, {"K302", 1, "0200"},
        // block 1
        {"1105", 6, "0200"}, {"1110", 1, "0150"}, {"1110", 9, "0190"},
        {"1600", 1, "0150"}, {"1601", 1, "0150"}, {"1601", 2, "0150"},
    };
    return usos;
}

// The field of a block-0 line that holds its code: 0500's account and 0600's cost centre come
// after DT_ALT (and 0500's kind and level), every other one is the second field.
inline std::size_t CampoDoCodigo(const std::string& registro) {
    return registro == "0500" ? 5 : registro == "0600" ? 2 : 1;
}

struct Referencia {
    std::size_t linha; // 1-based
    std::string registro, valor, cadastro;
};

// Each field of UsosDeCadastro() that names a code its declaring record does not list.
// `usados` (optional) counts the fields that name a code, by declaring record.
inline std::vector<Referencia> ReferenciasSemCadastro(const std::vector<std::vector<std::string>>& todas,
                                                      std::map<std::string, long>* usados = nullptr) {
    std::map<std::string, std::set<std::string>> declarados;
    for (const auto& l : todas) {
        if (l.empty()) continue;
        const std::size_t codigo = CampoDoCodigo(l[0]);
        if (l.size() > codigo) declarados[l[0]].insert(l[codigo]);
    }
    std::vector<Referencia> faltam;
    for (std::size_t n = 0; n < todas.size(); ++n) {
        const auto& l = todas[n];
        for (const auto& u : UsosDeCadastro())
            if (!l.empty() && l[0] == u.registro && l.size() > u.campo && !l[u.campo].empty()) {
                if (usados) ++(*usados)[u.cadastro];
                if (!declarados[u.cadastro].count(l[u.campo])) faltam.push_back({n + 1, l[0], l[u.campo], u.cadastro});
            }
    }
    return faltam;
}

// The lines of 0150 whose participant no record names.
inline std::vector<Referencia> ParticipantesSemUso(const std::vector<std::vector<std::string>>& todas) {
    std::set<std::string> nomeados;
    for (const auto& l : todas)
        for (const auto& u : UsosDeCadastro())
            if (!l.empty() && l[0] == u.registro && std::string(u.cadastro) == "0150" && l.size() > u.campo &&
                !l[u.campo].empty())
                nomeados.insert(l[u.campo]);
    std::vector<Referencia> sobram;
    for (std::size_t n = 0; n < todas.size(); ++n)
        if (todas[n].size() > 1 && todas[n][0] == "0150" && !nomeados.count(todas[n][1]))
            sobram.push_back({n + 1, "0150", todas[n][1], "0150"});
    return sobram;
}

// The layout tests' check of the tables they build: the accounts and natures of operation are left
// to the validator's rules over the whole file.
inline std::vector<std::string> NaoDeclarados(const std::string& arquivo) {
    std::vector<std::string> faltam;
    for (const auto& r : ReferenciasSemCadastro(Linhas(arquivo)))
        if (r.cadastro != "0400" && r.cadastro != "0500") faltam.push_back(r.registro + " " + r.valor);
    return faltam;
}

} // namespace efdtest
