#include "efd/v010-014/Leiautes.h"

#include "efd/v015-018/Leiaute316.h"

namespace efd218 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd219::Leiaute219());
    l.nome = "2.0.18";
    l.codVer("010");
    // No unit conversions (0220), no electronic coupons a note refers to (C116) and no adjustments of a note's
    // observations (C197).
    l.sem("Q_Registro0220").sem("Q_RegistroC116").sem("Q_RegistroC197");
    // Without C197 the notes' rate differences are not checked before the file, and key 16 is
    // neither filled nor cleared.
    l.sem("Q_ValidaRegistroC197").semPasso("Q_ValidaRegistroC197");
    l.chaves({2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // 0460: one line per observation of a note, of any model.
    l.recurso(efd316::k0460UmaLinhaPorObservacao);
    // 0150: a note's participant's CNPJ or CPF by its type alone.
    l.recurso(efd316::k0150DocumentoDaNota, false);
    // 0210 names every component by its material ("M" and the code), and its pass puts each under
    // the materials' key.
    l.recurso(efd316::k0210ComponentePorMaterial);
    efd316::ReconstroiFontes(l);
    // 0200 ends at ALIQ_ICMS: the CEST came in 2017.
    l.semCampo("Q_Registro0200", "CEST");
    return l;
}

} // namespace

const efd::Layout& Leiaute218() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd218
