#include "efd/v010-014/Leiautes.h"

#include "efd/v015-018/Leiaute316.h"

namespace efd219 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd221::Leiaute221());
    l.nome = "2.0.19";
    l.codVer("011");
    // 0460: each observation's text trimmed.
    l.recurso(efd316::k0460TextoInteiro, false);
    // D195 trims an observation before it cuts it.
    l.recurso(efd316::kD195TextoAparado);
    // D100 and D500 leave COD_CTA blank.
    l.recurso(efd316::kD100D500Conta, false);
    // E111 describes every item by its history, the FEEF ones too.
    l.recurso(efd316::kE111DescricaoDoFeef, false);
    // C170: IND_MOV 1 for every item and COD_CTA blank; C195's text trimmed before its cut.
    l.recurso(efd316::kC170MovimentoEConta, false).recurso(efd316::kC195TextoAparado);
    efd316::ReconstroiFontes(l);
    // The published 2017 layout's K220 ends at the origin's quantity (QTD_DEST came in 2018), and its
    // D100 at COD_CTA (the cities of origin and destination came in 2018 too).
    l.semCampo("Q_RegistroK220", "QTD_DEST");
    l.semCampo("Q_RegistroD100", "COD_MUN_ORIG").semCampo("Q_RegistroD100", "COD_MUN_DEST");
    return l;
}

} // namespace

const efd::Layout& Leiaute219() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd219
