#include "efd/v002-004/Leiaute202.h"

#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v015-018/Bloco0_316.h"

#include <string>

namespace efd202 {

namespace {

const char* const kInventario = "Q_RegistroH005_H010";

// The items of the inventory the window's selection keeps: every one when the run names none (the
// option is Null), else those whose code, description and unit are one of the list's [code,
// description, unit] triples, so that two items of one code stay apart.
const char* const kSelecao =
    "(CAST(:itens_selecionados AS varchar) IS NULL"
    " OR EXISTS (SELECT 1 FROM jsonb_array_elements(CAST(:itens_selecionados AS jsonb)) s(item)"
    "             WHERE s.item ->> 0 = v.cod_item AND s.item ->> 1 IS NOT DISTINCT FROM v.descricao"
    "               AND s.item ->> 2 IS NOT DISTINCT FROM v.unid))";

} // namespace

// Blocks D, E, H and 1 of 2009, over those of 2010.
void fontesBlocosDEH1(efd::Layout& l) {
    // D100 as in 2010: a CT-e the company issued carries its freight bill's key, a received one its
    // own (the 2009 layout has CHV_CTE, and a CT-e in force is given with its key). D500
    // ends with its ledger account (no TP_ASSINANTE) and keeps only the number and date of a
    // cancelled, denied or voided bill. D510's and D590's totals are the stored line totals as
    // block C takes them (truncated).
    l.semCampo("Q_RegistroD500", "tp_assinante");
    l.recurso(efd203::kD500SemDadosAte05);

    // Block E: E210 stays one line per E200 state with that state's assessment.

    // Block H: the system's stock alone (no stored rows), of the items the window's selection keeps;
    // the 2010 pre-pass declares those it reads.
    l.parametro(kInventario, efd316::kUltimoProcessamento, efd::constante(std::string("N")));
    l.trecho(efd203::kTrechoSelecaoInventario, kSelecao);
    l.parametro(kInventario, kItensSelecionados, efd::opcao(kItensSelecionados));

    // Block 1: the exports of the orders of the file's companies; no contingency forms (1700, 1710),
    // so 1001 moves by 1100 alone.
    l.recurso(efd203::k1100EmpresaDoPedido);
    for (const char* fonte : {"Q_Registro1710", "Q_Registro1700"})
        if (l.tem(fonte)) l.sem(fonte);
}

} // namespace efd202
