#pragma once
// Two EFD files of one month compared line by line, for the tests that set one layout against
// another.
#include "tests/efd/support/VerificaBloco9.h"

#include <set>
#include <string>
#include <vector>

namespace efdtest {

// The lines of file `a` that file `b` has not, in `a`'s order, each as its fields joined by "|";
// the closers and block 9, which count the others, left out.
inline std::vector<std::string> SoEm(const std::string& a, const std::string& b) {
    auto texto = [](const std::vector<std::string>& l) {
        std::string t;
        for (const auto& c : l)
            t += c + "|";
        return t;
    };
    std::multiset<std::string> outras;
    for (const auto& l : Linhas(b))
        outras.insert(texto(l));
    std::vector<std::string> out;
    for (const auto& l : Linhas(a)) {
        if (l.empty() || l[0][0] == '9' || l[0].substr(1) == "990") continue;
        auto it = outras.find(texto(l));
        if (it == outras.end())
            out.push_back(texto(l));
        else
            outras.erase(it);
    }
    return out;
}

} // namespace efdtest
