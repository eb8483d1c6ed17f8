#include "efd/v002-004/Leiaute202.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/BlocoC203.h"
#include "efd/v002-004/NotasC203.h"

#include <string>

namespace efd202 {

using namespace efd203::notasC;

namespace {

// C120: a purchase with PIS or COFINS, once, from the note itself: a simplified import declaration
// under the note's own number, with the note's PIS and COFINS (its lines' sums).
std::string sqlC120() {
    return "SELECT 'C120' AS reg, '1' AS cod_doc_imp, n.documento AS num_doc_imp, " + SqlDinheiro("s.vl_pis") +
           " AS pis_imp, " + SqlDinheiro("s.vl_cofins") + " AS cofins_imp"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  CROSS JOIN LATERAL (SELECT coalesce(sum(i.valor_pis), 0) AS vl_pis,"
           " coalesce(sum(i.valor_cofins), 0) AS vl_cofins"
           " FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal) s"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 0 AND " +
           SqlChave("c120") + " AND (s.vl_pis > 0 OR s.vl_cofins > 0)";
}

// C176: under the items of a sale whose category has C176's switch and is booked, the last entry of
// its goods under substitution: of the booked purchases in force of the companies of the file in the period
// entered up to the sale's day with a line under substitution of a material the sale sells, the
// latest (by day, then id). Its quantity, average unit price and substitution base per unit are
// those of those lines.
std::string sqlC176() {
    const std::string materiaisDaVenda =
        "SELECT coalesce(vp.codigo_material, v.codigo_material) FROM norda_nfe.item_nota v"
        " LEFT JOIN norda_ven.produto vp ON vp.codigo_produto = v.codigo_produto"
        " WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)";
    const std::string entrada = "greatest(n.data_saida_entrada, n.data_emissao)";
    return "SELECT 'C176' AS reg,"
           " CASE WHEN trim(md.codigo) IN ('01', '55') THEN trim(md.codigo) ELSE '55' END AS cod_mod_ult_e,"
           " n.documento AS num_doc_ult_e, n.serie AS ser_ult_e, " + SqlData("n.data_saida_entrada") +
           " AS dt_ult_e, CAST(n.id_entidade AS varchar) AS cod_part_ult, " + SqlQuantidade("sum(i.quantidade)") +
           " AS quant_ult_e, " + SqlQuantidade("avg(i.valor_unitario)") + " AS vl_unit_ult_e, " +
           SqlQuantidade("sum(i.base_calculo_icms_st) / nullif(sum(i.quantidade), 0)") + " AS vl_unit_bc_st"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE n.tipo_documento = 0 AND " + SqlDaEmpresa() + " AND " + SqlNoPeriodo() + " AND " +
           "coalesce(ce.livro_fiscal, 0) = 1 AND " + SqlSituacao("n", false) + " NOT IN ('02', '03', '04', '05')"
           " AND i.aliquota_icms_st > 0"
           " AND coalesce(ip.codigo_material, i.codigo_material) IN (" + materiaisDaVenda + ")"
           " AND CAST(" + entrada + " AS date) <= (SELECT CAST(v.data_emissao AS date) FROM norda_nfe.nota_fiscal v"
           " WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric))"
           " AND EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal v JOIN norda_ven.categoria_pedido vc"
           " ON vc.sequencial_categoria_pedido = v.sequencial_categoria_pedido"
           " WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND vc.efd_registroc176 = 1"
           " AND vc.livro_fiscal = 1)"
           "\n GROUP BY n.id_nota_fiscal, md.codigo, n.documento, n.serie, n.data_saida_entrada, n.data_emissao,"
           " n.id_entidade"
           "\n ORDER BY " + entrada + " DESC, n.id_nota_fiscal DESC";
}

// C590's observation code: the bill's complementary text, as 0460 declares the purchases' texts.
std::string codigoObservacaoC590() {
    return "(SELECT CASE WHEN n.tipo_documento = 0 AND " + SqlTextoComplementar() + " IS NOT NULL AND " +
           SqlChave("0460") + " THEN " + SqlCodigoInformacao("n.id_nota_fiscal") + " END"
           " FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric))";
}

} // namespace

// Block C of 2009: its records' shapes (C120 of five fields, C190 of eleven, C500 up to VL_COFINS),
// C176 after a sale's items, the stored totals summed and truncated, and the texts as stored.
void fontesBlocoC(efd::Layout& l) {
    // The series as stored, cut to 3 characters.
    l.trecho(efd203::kTrechoSerieC100, "n.serie");
    // A purchase gives goods back under origin DE, as a sale does.
    l.trecho(efd203::kTrechoOrigemDevolucaoC113, "'DE'");

    l.sql("Q_RegistroC120", sqlC120());
    l.campos("Q_RegistroC120", efd::Campos::texto(5));

    // The line's description as stored, trimmed.
    l.trecho(efd203::kTrechoDescrComplC170, "nullif(trim(" + efd::Trecho(efd203::kTrechoDescricaoC170) + "), '')");

    // C176 after the note's item section, a sale's only.
    efd::Registro c176 = efd::Registro::de("C176", "Q_RegistroC176", sqlC176(), efd::Campos::texto(9),
                                           efd::Laco::PrimeiraLinha);
    c176.parametros = {{"id_nota_fiscal", efd::coluna("Q_RegistroC100", "ID_NOTA_FISCAL")},
                       {"data_inicial", efd::dataInicial()},
                       {"data_final", efd::dataFinal()}};
    c176.condicao = [itens = l.registro("Q_RegistroC170").condicao](efd::Execucao& e) {
        return (!itens || itens(e)) && e.Coluna("Q_RegistroC100", "IND_OPER").toString() == "1";
    };
    l.com(c176);
    l.filhoDepois("Q_RegistroC100", "Q_RegistroC170", "Q_RegistroC176");

    // The stored totals of the lines, summed and then truncated (a single one truncated); the
    // reductions taken from them. A sale's reduction knows no complementary note: its base is its
    // ICMS base, its reduction by the guideline price or, without one, by its total.
    l.trecho(kTrechoTotalItem, "i.total_item");
    l.trecho(kTrechoComplementoSaida, "0");
    // C190: up to VL_IPI, without COD_OBS; the operation's value the lines' values as stored, summed
    // and then truncated.
    l.campos("Q_RegistroC190", efd::Campos::texto(11));
    l.trecho(efd203::kTrechoVlOprC190, efd203::SqlValorOperacaoC190(false));
    // C390's reduction by the rate over the line's total.
    l.trecho(efd203::kTrechoReducaoC390, SqlReducaoPelaTaxa());
    // C390 names no observation.
    l.trecho(efd203::kTrechoC390Observacao, "NULL");

    // C500 up to VL_COFINS (no TP_LIGACAO or COD_GRUPO_TENSAO).
    l.campos("Q_RegistroC500", efd::Campos::texto(25));
    l.trecho(efd203::kTrechoCodObsC590, codigoObservacaoC590());
}

} // namespace efd202
