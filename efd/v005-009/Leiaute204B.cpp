#include "efd/v005-009/Leiautes.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Recursos2012.h"

#include <string>
#include <vector>

namespace efd204B {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd209B::Leiaute209B());
    l.nome = "2.0.4B";
    l.codVer("005");
    // A foreign participant without municipality.
    l.recurso(efd316::k0150MunicipioDoEstrangeiro, false);
    // The notes' payment and freight indicators as stored, a voided CT-e number's freight 0.
    l.recurso(efd316::kIndicadoresGravados);
    // 1100 of an invoice whose note of the period is cancelled too.
    l.recurso(efd316::k1100NotaDeQualquerSituacao);
    // The transport documents' observations (D195, and D197 under them) came with the layout of July
    // 2012 ("Informar registros D195 e D197 somente a partir de julho de 2012", guide 2.0.10, D100):
    // no D195, and 0460 declares only the observations C195 names, of no transport document.
    l.sem("Q_RegistroD195");
    l.recurso(efd316::k0460SemTransportes);
    // An NF-e the company issued gives C100 and C190 (C195 and C197 for its adjustments) and, from the
    // layout of July 2012, C110 and C120 too (the guide's C100, its second exception): no C110 of such
    // a note here, nor 0450 of its text.
    l.recurso(efd316::kC110SemNfePropria);
    efd316::ReconstroiFontes(l);
    // Every C110 line of a note first, then once the note's C113, C114 and C115 lines, bound to the
    // note as before and written while the note has observations, as its C110 lines are.
    const efd::Condicao comObservacoes = l.registro("Q_RegistroC110").condicao;
    std::vector<std::string> sobC110 = l.registro("Q_RegistroC110").filhos;
    std::string depoisDe = "Q_RegistroC110";
    for (const char* fonte : {"Q_RegistroC113", "Q_RegistroC114", "Q_RegistroC115"}) {
        std::erase(sobC110, std::string(fonte));
        l.filhoDepois("Q_RegistroC100", depoisDe, fonte).condicaoAdicional(fonte, comObservacoes);
        depoisDe = fonte;
    }
    l.filhos("Q_RegistroC110", sobC110);
    // H005 ends at the inventory's total: the reason of the inventory (MOT_INV) came with the
    // layout of July 2012.
    l.montada("Q_RegistroH005", [linha = l.registro("Q_RegistroH005").montada](efd::Execucao& e) {
        std::vector<std::string> campos = linha(e);
        campos.resize(2);
        return campos;
    });
    return l;
}

} // namespace

const efd::Layout& Leiaute204B() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd204B
