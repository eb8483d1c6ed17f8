#include "efd/v015-018/Leiaute312.h"

#include "efd/v015-018/Leiaute316.h"

namespace efd312 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd316::Leiaute316());
    l.nome = "3.1.2";
    return l;
}

} // namespace

const efd::Layout& Leiaute312() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd312
