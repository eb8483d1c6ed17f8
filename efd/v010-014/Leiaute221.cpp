#include "efd/v010-014/Leiautes.h"

namespace efd221 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd301::Leiaute301());
    l.nome = "2.0.21";
    l.codVer("012");
    // No block B (it came in 2019) and no poverty fund under C190 (C191).
    l.semBloco("B").sem("Q_RegistroB001").sem("Q_RegistroC191");
    return l;
}

} // namespace

const efd::Layout& Leiaute221() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd221
