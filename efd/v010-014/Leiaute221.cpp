#include "efd/v010-014/Leiautes.h"

#include "efd/v015-018/BlocoK_316.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd221 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd301::Leiaute301());
    l.nome = "2.0.21";
    l.codVer("012");
    // No block B (it came in 2019) and no poverty fund under C190 (C191).
    l.semBloco("B").sem("Q_RegistroB001").sem("Q_RegistroC191");
    // 0200 declares no item of a sale's FUNDERSUL adjustment (C197).
    l.recurso(efd316::k0200AjustesFundersulC197, false);
    // C197 has a purchase's rate differences alone, each item row a line and its value as ICMS.
    l.recurso(efd316::kC197Fundersul, false)
        .recurso(efd316::kC197DifalEmOutros, false)
        .recurso(efd316::kC197DifalSomado, false);
    // The stored inventory is one row per item, without ownership, participant or warehouse.
    l.recurso(efd316::kInventarioCadaAlmoxarifado, false).recurso(efd316::kInventarioSemPropriedade);
    // 1600: a receipt under its own card operator alone, the note by its day.
    l.recurso(efd316::k1600OperadoraDoRecebimento);
    // K220 has no product transformations (they came in 2019).
    l.recurso(efd316::kK220TransformacoesDeProduto, false);
    efd316::ReconstroiFontes(l);
    // The published 2018 layout's shape of records whose fields 2019 added at their end: C170 without
    // VL_ABAT_NT, 1010 without IND_GIAF1, IND_GIAF3 and IND_GIAF4.
    l.semCampo("Q_RegistroC170", "VL_ABAT_NT");
    for (const char* campo : {"IND_GIAF1", "IND_GIAF3", "IND_GIAF4"}) l.semCampo("Q_Registro1010", campo);
    return l;
}

} // namespace

const efd::Layout& Leiaute221() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd221
