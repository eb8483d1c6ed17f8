#include "efd/v010-014/Leiautes.h"

namespace efd219 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd221::Leiaute221());
    l.nome = "2.0.19";
    l.codVer("011");
    return l;
}

} // namespace

const efd::Layout& Leiaute219() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd219
