#include "efd/v010-014/Leiautes.h"

#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd303 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd306::Leiaute306());
    l.nome = "3.0.3";
    l.codVer("014");
    // The file of 2020 declares the company's own documents alone: 3.0.6's scope, kept.
    // Block K has no joint production (K290 to K302); the reprocessing (K260, K265) 3.0.6 has not either.
    for (const char* fonte : {"Q_RegistroK290", "Q_RegistroK291", "Q_RegistroK292", "Q_RegistroK300",
                              "Q_RegistroK301", "Q_RegistroK302"})
        l.sem(fonte);
    // H010's account without one chosen is the installation's setting.
    l.parametro("Q_RegistroH005_H010", efd316::kContaPadrao, efd316::ContaPadraoConfigurada);
    // Nothing reads key 92 before 2021.
    l.chaves({2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 77});
    // D100 goes by its numbers, the CT-e numbers voided in the period among the documents.
    l.recurso(efd316::kD100InutilizadasAoFim, false);
    // C170 and C172: an item whose quantity truncates to nothing at three decimals has no line.
    l.recurso(efd316::kC170QuantidadeTruncada);
    // 1100 by the invoices' dates, then their ids, and 1105 by the notes' access keys, so two runs
    // write them alike. Block 0's pass of 1110 reads an indirect export's purchases alone, as 1110
    // writes them: a direct export's order may name a supplier, but no 1110 line of the file does,
    // and a participant no record names has no place in 0150.
    l.recurso(efd316::k1100OrdemPorData);
    efd316::ReconstroiFontes(l);
    return l;
}

} // namespace

const efd::Layout& Leiaute303() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd303
