#include "efd/v005-009/Leiautes.h"

#include "efd/engine/Execucao.h"
#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd214 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd218::Leiaute218());
    l.nome = "2.0.14";
    l.codVer("009");
    // The rate difference and the poverty fund of sales to consumers of other states (C101, D101, E300
    // to E316) came with the 2016 layout; so did the electronic coupons of the SAT equipment in this
    // system's files (C800 to C890) and the card receipts by operator (1600), which the 2015 file
    // does not write.
    for (const char* fonte :
         {"Q_RegistroC101", "Q_RegistroC800", "Q_RegistroC850", "Q_RegistroC860", "Q_RegistroC890", "Q_RegistroD101",
          "Q_RegistroE300", "Q_RegistroE310", "Q_RegistroE311", "Q_RegistroE316", "Q_Registro1600"})
        l.sem(fonte);
    // Without 1600 its participants are not declared and 1010 has no card receipts.
    l.semPasso(efd316::kPrePasso1601);
    l.parametro("Q_Registro1010", "IND_CART", efd::constante(std::string("N")));
    // C100: no voided NFC-e number; the 2015 guide voids the NF-e's alone.
    l.recurso(efd316::kC100InutilizadasSoNfe);
    // 0015: the incoming ST notes the company issued itself, beside the outgoing ones.
    l.recurso(efd316::k0015EntradasProprias);
    // The inconsistency report also lists the materials and note lines without NCM (keys 8 and 9,
    // which no step of this layout fills).
    l.recurso(kInconsistenciasNcm);
    efd316::ReconstroiFontes(l);
    // Block K and the technical sheets' components (0210) came with the 2016 layout ("O bloco K
    // entrará em vigor na EFD a partir de 2016", guide 2.0.16): no K line whatever the assessment
    // asks for (the window says so), no component under 0200 and no pass filling their keys.
    l.semBloco("K");
    for (const std::string& fonte : l.fontes())
        if (fonte.rfind("Q_RegistroK", 0) == 0) l.sem(fonte);
    l.sem("Q_Registro0210");
    l.semPasso(efd316::kPrePassoBlocoK).semPasso(efd316::kPrePasso0210);
    // An inventory line without a ledger account names account "246", whatever the installation's
    // setting (which the 2016 file reads).
    l.parametro("Q_RegistroH005_H010", efd316::kContaPadrao,
                efd::constante(std::string(efd316::kContaSemConta)));
    return l;
}

} // namespace

const efd::Layout& Leiaute214() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd214
