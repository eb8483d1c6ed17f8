#include "efd/v002-004/Leiaute003.h"

#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v002-004/Leiaute203.h"

#include <algorithm>

namespace efd003 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd203::Leiaute203());
    l.nome = "003";
    l.codVer("003");
    // Counts, the inventory's items and units, the registrations and the items without NCM; no
    // fiscal printers' notes (key 12).
    l.chaves({2, 10, 11, 7, 8, 9});

    fontesBloco0(l);
    fontesBlocosCD1(l);

    // Records of later layouts: C114, the fiscal printers' group, 1400 and block G.
    for (const char* fonte : {"Q_RegistroC114", "Q_RegistroC400", "Q_RegistroC405", "Q_RegistroC410",
                              "Q_RegistroC420", "Q_RegistroC425", "Q_RegistroC460", "Q_RegistroC470",
                              "Q_RegistroC490", "Q_ValidaRegistroC400", "Q_Registro1400"})
        if (l.tem(fonte)) l.sem(fonte);
    // Nor the check of the printers' series (its step bears its source's name).
    l.semPasso("Q_ValidaRegistroC400");
    if (std::any_of(l.blocos.begin(), l.blocos.end(), [](const efd::Bloco& b) { return b.letra == "G"; }))
        l.semBloco("G");

    // E210 has no credits of returns of goods under substitution.
    l.recurso(efd203::kE210SemDevolucoes);
    return l;
}

} // namespace

const efd::Layout& Leiaute003() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd003
