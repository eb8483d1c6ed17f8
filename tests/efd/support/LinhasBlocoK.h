#pragma once
// The lines of block K of a file, as fields, and the lines one record writes under another.
#include "tests/efd/support/VerificaBloco9.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace efdtest {

using LinhasK = std::vector<std::vector<std::string>>;

inline LinhasK LinhasBlocoK(const std::string& arquivo) {
    auto todas = efdtest::Linhas(arquivo);
    std::erase_if(todas, [](const auto& l) { return l.empty() || l[0][0] != 'K'; });
    return todas;
}

// Whether the file has a line of `registro` whose first field is `valor`.
inline bool TemLinha(const std::string& arquivo, const std::string& registro, const std::string& valor) {
    for (const auto& l : efdtest::Linhas(arquivo))
        if (l.size() > 1 && l[0] == registro && l[1] == valor) return true;
    return false;
}

// The lines under the first line of `registro` whose field `campo` is `coluna`.
inline LinhasK FilhosDe(const LinhasK& k, const std::string& registro, const std::string& coluna, std::size_t campo) {
    auto it = std::find_if(k.begin(), k.end(), [&](const auto& l) { return l[0] == registro && l[campo] == coluna; });
    LinhasK filhos;
    if (it == k.end()) return filhos;
    for (++it; it != k.end() && (*it)[0] != registro && (*it)[0] != "K990"; ++it) {
        if ((*it)[0] > registro.substr(0, 3) + "9") break;
        filhos.push_back(*it);
    }
    return filhos;
}

// The lines of one record.
inline LinhasK LinhasDe(const LinhasK& k, const std::string& registro) {
    LinhasK r;
    for (const auto& l : k)
        if (l[0] == registro) r.push_back(l);
    return r;
}

} // namespace efdtest
