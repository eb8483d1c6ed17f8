#include "efd/v002-004/Leiaute003.h"

#include "efd/v002-004/BlocoC203.h"
#include "efd/v002-004/Itens003.h"
#include "efd/v002-004/NotasC203.h"

#include <string>

namespace efd003 {

using namespace efd203::notasC;

namespace {

// The note `n` is among those the observation pass put into key 3 (0460 declares its text).
std::string naChaveDasObservacoes(const std::string& n) {
    return n + ".id_nota_fiscal IN (SELECT k.numero FROM norda.clausula_in k WHERE k.chave = " +
           std::to_string(kChaveObservacoes) + ")";
}

// C190's observation: the code of the C100 note's complementary text, when 0460 declares it: a
// purchase of a category that declares texts; a sale of such a category summarised by the consumer
// notes' totals (C320, or C350 with C390) with a line of goods sold, which the observation pass
// took. A sale of a summary that names another note's text has no line of its own in 0460, and
// so none here.
std::string observacaoDaNota() {
    return "(SELECT CASE WHEN " + SqlTemObservacao("n") + " AND " + SqlChave("0460") +
           "             AND (n.tipo_documento = 0"
           "                  OR ((" + SqlChave("c320", false) + " OR (" + SqlChave("c350", false) + " AND " +
           SqlChave("c390", false) + "))"
           "                      AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i"
           "                                   WHERE i.id_nota_fiscal = n.id_nota_fiscal AND " + SqlItemDeVenda() + ")"
           "                      AND " + naChaveDasObservacoes("n") + "))"
           "        THEN " + SqlCodigoInformacao("n.id_nota_fiscal") + " END"
           "   FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "  WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric))";
}

// The observation of a total of the consumer notes (C320 over a summary's notes, C390 over one
// note's lines), an aggregate over the group's notes `n`: the code of the greatest of them with a
// complementary text as 0460 declares it, the one the observation pass put into key 3, when 0460
// declares it (its category declares texts).
std::string observacaoDoResumo() {
    return "(SELECT " + SqlCodigoInformacao("o.id_nota_fiscal") + " FROM norda_nfe.nota_fiscal o" +
           SqlJuntaCategoria("o") +
           " WHERE o.id_nota_fiscal = max(n.id_nota_fiscal) FILTER (WHERE " + SqlTemObservacao("n") + ")"
           "   AND " + naChaveDasObservacoes("o") + " AND " + SqlTemObservacao("o") + " AND " +
           SqlChave("0460") + ")";
}

} // namespace

void fontesBlocoC(efd::Layout& l) {
    // C100: no sale stands for a printer's coupon (situation 08), no NF-e number voided in the period
    // is written, and the ICMS of a note in force is its lines' whatever its origin.
    l.trecho(efd203::kTrechoC100Situacao, SqlSituacao("n"));
    l.trecho(efd203::kTrechoC100Inutilizadas, "");
    l.trecho(efd203::kTrechoSemImpostoDoProdutor, "FALSE");

    // C110 carries the note's text for the tax authority, as 0450 declares it, of any note that has
    // one (the group is written only under a participant's note).
    l.trecho(efd203::kTrechoC110Texto, "nullif(" + SqlTextoFisco("n") + ", '')");
    l.trecho(efd203::kTrechoC110Emissor, "");

    // C170: a purchase's line is coded by its material alone, so no line waits for a main product.
    l.trecho(efd203::kTrechoC170Linhas, "");

    // C190: a purchase's ST is all its lines' ST, and the line names the note's observation 0460
    // declares. Its value of the operation stays 2011's (the lines' totals with their freight,
    // insurance, ST, IPI and expenses, less discounts): the lines of a note add up to its VL_DOC.
    l.trecho(efd203::kTrechoC190IcmsStEntrada, "i.valor_icms_st");
    l.trecho(efd203::kTrechoC190Observacao, observacaoDaNota());

    // C320 and C390 name the observation of their group.
    l.trecho(efd203::kTrechoC320Observacao, observacaoDoResumo());
    l.trecho(efd203::kTrechoC390Observacao, observacaoDoResumo());

    // C500 names the bill's text for the tax authority whenever it has one; C510 classifies a line
    // by its own material, and a line without one is not written.
    l.trecho(efd203::kTrechoC500CodigoInformacao, "CASE WHEN nullif(" + SqlTextoFisco("n") + ", '') IS NOT NULL THEN " +
                                                      SqlCodigoInformacao("n.id_nota_fiscal") + " END");
    l.trecho(efd203::kTrechoC510Classificacao, "im.id_classificacao_item_nfe");
    l.trecho(efd203::kTrechoC510Linhas, " AND im.codigo_material IS NOT NULL");
}

} // namespace efd003
