#include "efd/v005-009/Leiautes.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>

namespace efd211 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd213::Leiaute213());
    l.nome = "2.0.11";
    l.codVer("007");
    // 1400 whatever the assessment says, each value under its product: no DIPAM code and no unit,
    // so block 0 reads no unit of it.
    l.recurso(efd316::k1400SemPedido);
    l.semPasso(efd316::kPrePasso1400);
    // C100 declares an NFC-e as an NF-e, with its amounts.
    l.recurso(efd316::kC100NfceComoNfe);
    // E111 and E220 coded by the company's state and the history's kind; E116 whatever the tax to
    // pay; E250 under the ICMS assessment's obligation.
    l.recurso(efd316::kE111CodigoPelaUf).recurso(efd316::kE220UfDaEmpresa);
    l.recurso(efd316::kE116Sempre).recurso(efd316::kE250ObrigacaoDaApuracao);
    efd316::ReconstroiFontes(l);
    // No account and no status filter: COD_CTA "246" and every stock item whatever its status.
    for (const char* fonte : {"Q_RegistroH005_H010", "Q_Registro0190"})
        l.parametro(fonte, efd316::kSituacao, efd::constante(std::string("T")));
    l.parametro("Q_RegistroH005_H010", efd316::kContaContabil, efd::constante(std::string()));
    return l;
}

} // namespace

const efd::Layout& Leiaute211() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd211
