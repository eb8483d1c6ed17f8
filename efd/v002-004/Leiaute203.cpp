#include "efd/v002-004/Leiaute203.h"

#include "efd/v002-004/Fontes203.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v002-004/NotasC203.h"
#include "efd/v005-009/Leiautes.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd203 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd204B::Leiaute204B());
    l.nome = "2.0.3";
    l.codVer("004");
    // Every document, asset and movement source reads the companies of the window's list, which
    // the company check put into scratch key 1 before the run.
    l.trecho(efd316::kEscopoEmpresas,
             "SELECT CAST(numero AS integer) FROM norda.clausula_in WHERE chave = 1");
    // The run's scratch keys, in the order it clears them: counts, the inventory's items and units,
    // the ECF notes without a printer, the registrations and the items without NCM.
    l.chaves({2, 10, 11, 12, 7, 8, 9});
    // The codes item lines are declared under (0200 and every record that names an item).
    l.trecho(kTrechoCodigoItemSaida, SqlCodigoItemSaidaDe("x"));
    l.trecho(kTrechoCodigoItemEntrada, SqlCodigoItemEntradaDe("x", "x"));
    // The company's own profile (0000, and C500's sales only outside profile B).
    l.trecho(kTrechoPerfil, "e.perfil_efd");
    // Block C's sums and reductions take each line's total to 2 decimals first, and a sale's
    // reduction knows the complementary note of its category.
    l.trecho(notasC::kTrechoTotalItem, "round(i.total_item, 2)");
    l.trecho(notasC::kTrechoComplementoSaida, "coalesce(cp.nota_complemento, 0)");
    fontesBloco0(l);
    fontesBlocoC(l);
    fontesBlocosDEGH1(l);
    LigaSoOQueOTextoNomeia(l);
    // A file without its opening line is no file: without 0000's row (the header company's address
    // incomplete) the run fails, naming the record.
    l.laco("Q_Registro0000", efd::Laco::LinhaSemTeste);
    return l;
}

} // namespace

const efd::Layout& Leiaute203() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd203
