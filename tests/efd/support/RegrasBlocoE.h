#pragma once
// Block E against the file's own documents, by the validation rules of the EFD ICMS/IPI guide
// (layout 3.1.6): E110 from the C190, C590, D190, D590 ... lines by CFOP and COD_SIT, from the
// C197/D197 codes and from E111 by the type its code carries, its balances by the formula, ΣE116;
// an E200 for every state with ST in the documents or in 0015, E210's arithmetic and ΣE250; an E300
// for every state with DIFAL/FCP in C101/D101, E310 from them and from E311, ΣE316; E520 from E510
// by CFOP and from E530 by IND_AJ. Each rule is one row: the figure block E carries, the one the
// rest of the file gives, and whether they are equal.
#include <string>
#include <vector>

namespace efdtest {

struct RegraBlocoE {
    std::string regra;
    std::string noArquivo;       // what block E says
    std::string pelosDocumentos; // what the documents and detail lines give
    bool igual = false;
};

std::vector<RegraBlocoE> RegrasBlocoE(const std::string& arquivo);

// The rows as a table, one line each ("=" or "DIFERENTE" at the end).
std::string TabelaRegras(const std::vector<RegraBlocoE>& regras);

bool TodasIguais(const std::vector<RegraBlocoE>& regras);

} // namespace efdtest
