#include "efd/v002-004/Leiaute202.h"

#include "efd/v002-004/Leiaute003.h"
#include "efd/v002-004/Notas203.h"

namespace efd202 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd003::Leiaute003());
    l.nome = "2.0.2";
    l.codVer("002");
    // Counts and the inventory's items and units: no registration or NCM check (keys 7, 8 and 9).
    l.chaves({2, 10, 11});
    fontesBloco0(l);
    fontesBlocoC(l);
    fontesBlocosDEH1(l);
    efd203::LigaSoOQueOTextoNomeia(l);
    return l;
}

} // namespace

const efd::Layout& Leiaute202() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd202
