#include "efd/v005-009/Leiautes.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>

namespace efd213 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd214::Leiaute214());
    l.nome = "2.0.13";
    l.codVer("008");
    // Without block K's keys. Key 13 holds no inventory's owner here, but 0150 reads it for the
    // participants of C113 and C160, so the run clears it too: an earlier run's rows (another
    // month's, another layout's) would otherwise be declared, named by no record of this file.
    l.chaves({2, 6, 7, 8, 9, 10, 11, 12, 13});
    // E220 coded by the ST row's state and its history's kind. E210's other debits keep the
    // credits' reversal, which E220's codes of that kind (119999) add to them.
    l.recurso(efd316::kE220CodigoPelaUf);
    // The inventory dated on the period's last day, every item the company's own in its hands.
    l.recurso(efd316::kH005DataDoPeriodo).recurso(efd316::kH010SoProprios);
    // 1100, and the items 0200 declares for it, of the invoices with a destination country and a
    // note issued in the period.
    l.recurso(efd316::k1100NotasDoPeriodo);
    efd316::ReconstroiFontes(l);
    // H010 ends at COD_CTA: the value for the income tax (VL_ITEM_IR) came in 2015.
    l.semCampo("Q_RegistroH005_H010", "VL_ITEM_IR");
    return l;
}

} // namespace

const efd::Layout& Leiaute213() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd213
