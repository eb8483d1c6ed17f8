#include "efd/v015-018/BlocoC_316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"
#include "efd/engine/Execucao.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace efd316 {

namespace {

constexpr auto kArredonda = text::Rounding::HalfAwayFromZero;

// The company group's documents of the period: incoming ones by entry date, outgoing ones by issue.
std::string documentosDoPeriodo(const std::string& grupoEfd) {
    return "v.codigo_empresa IN (" + SqlEscopo() +
           ")"
           " AND v.registro_efd = '" +
           grupoEfd +
           "'"
           " AND CASE v.tipo_documento WHEN 0 THEN v.data_saida_entrada ELSE v.data_emissao END"
           "     >= CAST(:data_inicial AS timestamp)"
           " AND CASE v.tipo_documento WHEN 0 THEN v.data_saida_entrada ELSE v.data_emissao END"
           "     < CAST(:data_final AS timestamp) + interval '1 day'";
}

} // namespace

std::string SqlModeloC100(const std::string& a) {
    return "CASE WHEN trim(" + a + ".modelo) IN ('01', '1B', '04', '55', '65') THEN trim(" + a +
           ".modelo) ELSE '55' END";
}

std::string SqlChavesC100(const std::string& a) {
    return a + ".data_emissao, " + SqlModeloC100(a) + ", " + a + ".serie, " + a + ".documento, " + a +
           ".id_nota_fiscal";
}

namespace {

// The order of the C100 lines, over rows `a` of the note view or of its grouping per note; every
// source read for the month follows it. One key, a row of the five: a row compares field by field
// with each field's own order and collation, NULL after any value, as the five keys would, but a
// sort of a month's wide rows then reads one value of each row, where five keys read the four
// after the first from the end of the row at nearly every comparison (days hold many notes).
// The sources of the month's many rows (C100, C170, C190) sort by the notes' number in that order
// instead (ordem_nota of the note table, SqlChavesC100), one integer.
std::string ordemC100(const std::string& a) {
    return "ROW(" + SqlChavesC100(a) + ")";
}

// How a source under C100, read for the month, picks the view rows `v` of its notes: the rows of
// every note C100 writes (`v.cod_sit NOT IN ('04', '05')` is C100's own), the note's columns of rows
// `a` leading the grouping and the select list (`colunas`), in C100's order before the source's own
// (`ordem`), each row ending with its note's id (`chave`).
struct NotaC100 {
    std::string onde() const { return documentosDoPeriodo("C100") + " AND v.cod_sit NOT IN ('04', '05')"; }
    std::string colunas(const std::string& a) const {
        return a + ".id_nota_fiscal, " + a + ".data_emissao, " + a + ".modelo, " + a + ".serie, " + a + ".documento, ";
    }
    std::string ordem(const std::string& a) const { return ordemC100(a) + ", "; }
    std::string chave(const std::string& a) const { return ", " + a + ".id_nota_fiscal"; }
    // The note's columns C100's order reads, after others in a select list.
    std::string ordenacao(const std::string& a) const {
        return ", " + a + ".data_emissao, " + a + ".modelo, " + a + ".serie, " + a + ".documento";
    }
    // The note's columns at the end of the select list of distinct rows, ordered outside it.
    std::string fim(const std::string& a) const { return chave(a) + ordenacao(a); }
};

} // namespace

namespace {

// What documents of a record group leave out: the denied and voided numbers, unless the layout
// writes them (kDenegadasInutilizadas), over view rows `v`.
std::string semDenegadas(const efd::Layout& l, const std::string& v) {
    return l.temRecurso(kDenegadasInutilizadas) ? std::string() : "\n   AND " + v + ".cod_sit NOT IN ('04', '05')";
}

// The situations whose documents are written without date and values: cancelled, and where they
// are lines of their own denied and voided.
std::string semValores(const efd::Layout& l) {
    return l.temRecurso(kDenegadasInutilizadas) ? "('02', '03', '04', '05')" : "('02', '03')";
}

// The NF-e and NFC-e numbers voided in the period as rows of C100's notes (kDenegadasInutilizadas):
// no note, date or value; an NF-e number is of the operation its range says, else of its series'
// (the company's series of incoming raw material and returned sales are incoming), an NFC-e
// number outgoing.
std::string inutilizadas(bool nfce) {
    const std::string grupo = SqlEscopo();
    const auto nulos = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += "NULL, ";
        return t;
    };
    // The columns of C100's notes (`n`): no note, the operation, IND_EMIT 0, no participant, COD_SIT
    // 05, the model, series and number, no key, dates or values; written as a cancelled one.
    const auto numero = [&](const std::string& oper, const std::string& mod) {
        return "SELECT NULL, " + oper + ", 0, NULL, '05', '" + mod + "', i.serie, i.numero, " + nulos(11) + "'" +
               mod + "', TRUE, 0, FALSE, " + nulos(13) + "NULL";
    };
    return "\nUNION ALL\n" +
           numero("coalesce(i.indicador_operacao,"
                  " CASE WHEN i.serie IN (p.serie, p.serie_devolucao_entrada, p.serie_dev_materia_prima, p.serie_nfse)"
                  "      THEN 1"
                  "      WHEN i.serie IN (p.serie_materia_prima, p.serie_devolucao_saida) THEN 0"
                  "      ELSE 1 END)",
                  "55") +
           "\n  FROM pkg_inutilizacao_nfe.ppl_inutilizacao_nfe(CAST(:data_inicial AS timestamp),"
           " CAST(:data_final AS timestamp)) i"
           "\n  LEFT JOIN norda_ven.parametros p ON p.codigo_empresa = i.codigo_empresa"
           "\n WHERE i.codigo_empresa IN (" +
           grupo + ")" +
           (nfce ? "\nUNION ALL\n" + numero("1", "65") +
                       "\n  FROM pkg_inutilizacao_nfce.ppl_inutilizacao_nfce(CAST(:data_inicial AS timestamp),"
                       " CAST(:data_final AS timestamp)) i"
                       "\n WHERE i.codigo_empresa IN (" +
                       grupo + ")"
                 : std::string());
}

} // namespace

namespace {

// C100's order over its rows `n`: the notes' number in the month. The voided numbers have neither a
// number nor a date: the five keys place them, after every note with a date and among the notes
// without one, as they did before the notes were numbered.
std::string ordemNotas(const efd::Layout& l) {
    return l.temRecurso(kDenegadasInutilizadas)
               ? "CASE WHEN n.data_emissao IS NOT NULL THEN n.ordem_nota END, " + ordemC100("n")
               : std::string("n.ordem_nota");
}

} // namespace

// C100: one line per note (denied and voided numbers left out unless kDenegadasInutilizadas writes
// them, after the notes). Cancelled notes (02, 03) keep their fields up to the access key; model 65
// leaves out the participant and the ST, IPI, PIS and COFINS amounts. An incoming note with a row
// of CST 090 under a special regime with exempted ICMS declares the sum of its rows' accounting
// values as its total, once for the whole note (kC100TotalRegimeEspecial). An item C170 leaves out
// for its quantity (SqlItemCortadoC170) is no part of the note's sums, and its value is taken off
// the note's total and products.
std::string SqlRegistroC100(const efd::Layout& l) {
    // From DT_E_S to VL_COFINS_ST a note is blank when cancelled. A note of situation 08 (special
    // regime) keeps its values in every layout: the guide asks its C190 lines, and C100's totals are
    // their sums as for any note in force.
    const std::string semValoresC100 = "n.cancelada";
    // The note's own stored indicator (kIndicadoresGravados), read from its rows of the month.
    const bool gravados = l.temRecurso(kIndicadoresGravados);
    const auto indicadorGravado = [](const std::string& coluna) {
        return "(SELECT max(x." + coluna + ") FROM pg_temp.efd_nota_item_mes x WHERE x.id_nota_fiscal = n.id_nota_fiscal)";
    };
    // The note's sums over its item lines by the note alone, its columns from the note table: a
    // grouping of the month's lines by the note's nineteen columns sorts them all on a wide key.
    const std::string cortado = SqlItemCortadoC170(l, "v");
    return std::string(R"(
WITH c AS (
SELECT v.id_nota_fiscal, sum(v.valor_contabil) AS valor_contabil, sum(v.total_item) AS total_item
  FROM pg_temp.efd_nota_item_mes v
 WHERE )") + documentosDoPeriodo("C100") + " AND " + cortado + R"(
 GROUP BY v.id_nota_fiscal
), s AS (
SELECT v.id_nota_fiscal,
       max(coalesce(v.geraregistroitem, 0)) AS geraregistroitem,
       )" + (l.temRecurso(kC100TotalRegimeEspecial) ? R"(bool_or(v.tipo_documento = 0 AND v.cst_icms = '090' AND v.possui_regime_especial = 1
               AND v.valor_desoneracao_icms > 0))" : "FALSE") + R"( AS regime_especial,
       sum(v.valor_contabil) AS valor_contabil, sum(v.total_item) AS total_item,
       sum(v.valor_desconto) AS vl_desc, sum(v.valor_frete) AS vl_frt, sum(v.despesas_acessorias) AS vl_out_da,
       sum(v.base_calculo_icms) AS vl_bc_icms, sum(v.valor_icms) AS vl_icms,
       sum(v.base_calculo_icms_st) AS vl_bc_icms_st, sum(v.valor_icms_st) AS vl_icms_st,
       sum(v.vlr_ipi_item) AS vl_ipi, sum(round(v.valor_pis, 2)) AS vl_pis, sum(round(v.valor_cofins, 2)) AS vl_cofins,
       sum(v.valor_combate_pobreza_total) AS total_fundo_combate_pobreza
  FROM pg_temp.efd_nota_item_mes v
 WHERE )" + documentosDoPeriodo("C100") +
           semDenegadas(l, "v") + " AND NOT " + cortado +
           R"(
 GROUP BY v.id_nota_fiscal
), n AS (
SELECT v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, v.serie, v.documento,
       v.chave_acesso, v.data_emissao, v.data_saida_entrada, v.valor_total - coalesce(c.valor_contabil, 0) AS valor_total,
       v.total_produtos - coalesce(c.total_item, 0) AS total_produtos, v.origem,
       v.forma_pagamento, v.modalidade_frete, v.uf, v.id_entidade, v.observacoes,
       )" + (l.temRecurso(kC100NfceComoNfe)
                    ? "CASE WHEN trim(v.modelo) IN ('01', '1B', '04', '55') THEN trim(v.modelo) ELSE '55' END"
                    : SqlModeloC100("v")) + R"( AS cod_mod,
       v.cod_sit IN )" + semValores(l) + R"( AS cancelada,
       s.geraregistroitem, s.regime_especial, s.valor_contabil, s.total_item, s.vl_desc, s.vl_frt, s.vl_out_da,
       s.vl_bc_icms, s.vl_icms, s.vl_bc_icms_st, s.vl_icms_st, s.vl_ipi, s.vl_pis, s.vl_cofins,
       s.total_fundo_combate_pobreza, v.ordem_nota
  FROM s
  JOIN pg_temp.efd_nota_mes v ON v.id_nota_fiscal = s.id_nota_fiscal
  LEFT JOIN c ON c.id_nota_fiscal = s.id_nota_fiscal)" +
           (l.temRecurso(kDenegadasInutilizadas) ? inutilizadas(!l.temRecurso(kC100InutilizadasSoNfe)) : std::string()) + R"(
)
SELECT 'C100' AS reg,
       CAST(n.tipo_documento AS varchar) AS ind_oper,
       CAST(n.emitente AS varchar) AS ind_emit,
       CASE WHEN n.cancelada OR n.cod_mod = '65' THEN NULL ELSE n.cod_part END AS cod_part,
       n.cod_mod,
       n.cod_sit,
       substr(norda.retira_espacos(n.serie), 1, 3) AS ser,
       substr(n.documento, 1, 9) AS num_doc,
       CASE WHEN n.cod_mod IN ('55', '65')
                 AND (CAST(:data_inicial AS timestamp) >= TIMESTAMP '2012-04-01' OR n.emitente = 0)
            THEN n.chave_acesso END AS chv_nfe,
       CASE WHEN NOT n.cancelada THEN n.data_emissao END AS dt_doc,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN
            CASE n.tipo_documento WHEN 0 THEN greatest(n.data_saida_entrada, n.data_emissao) ELSE n.data_emissao END
       END AS dt_e_s,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN CASE WHEN n.regime_especial THEN n.valor_contabil ELSE n.valor_total END
       END AS vl_doc,
       CASE WHEN NOT )" + semValoresC100 + R"( THEN )" + (gravados ? indicadorGravado("ind_pgto") : std::string("CAST(n.forma_pagamento AS varchar)")) + R"( END AS ind_pgto,
       CASE WHEN NOT )" + semValoresC100 + R"( THEN n.vl_desc END AS vl_desc,
       CASE WHEN NOT )" + semValoresC100 + R"( THEN '0' END AS vl_abat_nt,
       CASE WHEN NOT )" + semValoresC100 + R"( THEN
            CASE WHEN n.tipo_documento = 1 THEN )" + (l.temRecurso(kC100MercadoriasSemDesconto)
                                                            ? "CASE WHEN n.vl_desc > 0 THEN n.total_item ELSE n.valor_total END"
                                                            : "n.total_item") + R"(
                 WHEN n.origem IN ('FE', 'ES', 'DS') AND n.total_item <> n.valor_total THEN n.total_produtos
                 ELSE n.valor_total END
       END AS vl_merc,
       CASE WHEN NOT )" + semValoresC100 + R"( THEN
            )" + (gravados ? indicadorGravado("identificador_frete") : std::string(R"(CASE WHEN n.tipo_documento = 1 AND n.cod_mod = '65' THEN '9'
                 ELSE CAST(n.modalidade_frete AS varchar) END)")) + R"(
       END AS ind_frt,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN n.vl_frt END AS vl_frt,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN '0' END AS vl_seg,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN n.vl_out_da END AS vl_out_da,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN n.vl_bc_icms END AS vl_bc_icms,
       CASE WHEN NOT )" +
           semValoresC100 + R"( THEN n.vl_icms END AS vl_icms,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN n.vl_bc_icms_st END AS vl_bc_icms_st,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN
            CASE WHEN n.vl_bc_icms_st = 0 THEN 0 ELSE n.vl_icms_st END
       END AS vl_icms_st,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN n.vl_ipi END AS vl_ipi,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN n.vl_pis END AS vl_pis,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN n.vl_cofins END AS vl_cofins,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN '0' END AS vl_pis_st,
       CASE WHEN NOT )" +
           semValoresC100 + R"( AND n.cod_mod <> '65' THEN '0' END AS vl_cofins_st,
       n.valor_total, n.total_item, n.id_nota_fiscal, n.id_entidade, n.uf,
       CASE WHEN NOT n.cancelada THEN n.data_emissao END AS data_documento,
       n.geraregistroitem, n.total_fundo_combate_pobreza, n.cancelada AS cancelada,
       substr(translate()" +
           SqlTextoDaNota(l, "n") + R"(, E'\r\n', '  '), 1, 247) AS observacoes,
       EXISTS (SELECT 1 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = n.id_nota_fiscal) AS tem_observacao_livro,
       EXISTS (SELECT 1 FROM norda_fis.tributacao_saida t WHERE t.sequencial_nota_saida = n.id_nota_fiscal)
         AS tem_tributacao_saida
  FROM n
 ORDER BY )" +
           ordemNotas(l) + R"(
)";
}

namespace {

// The running number of an item line over its document's lines written: over the rows of one value of
// `documento`, the document's id or its number in the month.
std::string numeroDoItem(const std::string& documento = "v.id_nota_fiscal") {
    return "row_number() OVER (PARTITION BY " + documento + " ORDER BY v.numero_item, v.id_item_nota)";
}

} // namespace

namespace {

// The items C170 writes have a quantity: as stored, or truncated to the three decimals it is
// written with (kC170QuantidadeTruncada), so an item of 0.0004 has no line.
std::string quantidadeC170(const efd::Layout& l, const std::string& v = "v") {
    return l.temRecurso(kC170QuantidadeTruncada) ? "trunc(" + v + ".quantidade, 3) > 0" : v + ".quantidade > 0";
}

} // namespace

// A row `v` of the note view whose item C170 leaves out for its quantity (none, or truncated to
// nothing where kC170QuantidadeTruncada), on a note that has other item lines: C190 and C100 leave
// it out too, so that they add the values the item lines write and no analytic line stands without
// an item of its CST, CFOP and rate. A note left with no item line keeps its rows.
std::string SqlItemCortadoC170(const efd::Layout& l, const std::string& v) {
    return "(" + v + ".id_item_nota IS NOT NULL AND " + v + ".geraregistroitem = 1 AND " + SqlModeloC100(v) +
           " <> '65' AND NOT coalesce(" + quantidadeC170(l, v) + ", FALSE)"
           " AND EXISTS (SELECT 1 FROM pg_temp.efd_nota_item_mes x WHERE x.id_nota_fiscal = " + v +
           ".id_nota_fiscal AND x.id_item_nota IS NOT NULL AND " + quantidadeC170(l, "x") + "))";
}

// C170: the note's items with a quantity, numbered over the items written, each under the item
// block 0 declares for it: the items of the notes whose model has C170 lines (all but 65; the flag
// of listing the items is the note's own). IND_MOV and COD_CTA are the item's where the layout has
// them (kC170MovimentoEConta), else "1" and blank.
std::string SqlRegistroC170(const efd::Layout& l) {
    const NotaC100 nota;
    const bool movimentoEConta = l.temRecurso(kC170MovimentoEConta);
    return R"(
SELECT 'C170' AS reg,
       )" + numeroDoItem("o.ordem_nota") + R"( AS num_item,
       coalesce(v.produto_item, 'M' || CAST(v.material_item AS varchar)) AS cod_item,
       trim(norda.tira_acento(translate(coalesce(p.descricao, m.nome, v.descricao), E'\r\n\t', ''))) AS descr_compl,
       trunc(v.quantidade, 3) AS qtd,
       trim(v.unidade_medida) AS unid,
       CASE v.tipo_documento WHEN 1 THEN v.total_item + v.valor_frete ELSE v.total_item END AS vl_item,
       v.valor_desconto AS vl_desc,
       )" + (movimentoEConta ? "CAST(coalesce(v.ind_mov, 1) AS varchar)" : "'1'") + R"( AS ind_mov,
       v.cst_icms,
       v.cfop,
       v.cfop AS cod_nat,
       v.base_calculo_icms AS vl_bc_icms,
       v.aliquota_icms AS aliq_icms,
       v.valor_icms AS vl_icms,
       v.base_calculo_icms_st AS vl_bc_icms_st,
       v.aliquota_icms_st AS aliq_st,
       CASE WHEN v.base_calculo_icms_st = 0 THEN 0 ELSE v.valor_icms_st END AS vl_icms_st,
       '0' AS ind_apur,
       v.cst_ipi,
       CAST(NULL AS varchar) AS cod_enq,
       v.base_calculo_ipi AS vl_bc_ipi,
       v.aliquota_ipi AS aliq_ipi,
       v.vlr_ipi_item AS vl_ipi,
       v.cst_pis,
       CAST(NULL AS numeric) AS vl_bc_pis,
       v.aliquota_pis AS aliq_pis,
       CAST(NULL AS numeric) AS quant_bc_pis,
       CAST(NULL AS numeric) AS aliq_pis_quant,
       v.valor_pis AS vl_pis,
       v.cst_cofins,
       CAST(NULL AS numeric) AS vl_bc_cofins,
       v.aliquota_cofins AS aliq_cofins,
       CAST(NULL AS numeric) AS quant_bc_cofins,
       CAST(NULL AS numeric) AS aliq_cofins_quant,
       v.valor_cofins AS vl_cofins,
       )" + (movimentoEConta ? "v.cod_cta_item" : "CAST(NULL AS varchar)") + R"( AS cod_cta,
       '0,00' AS vl_abat_nt,
       v.quantidade, v.id_item_nota)" + nota.chave("v") + R"(
  FROM (SELECT v.*, )" + SqlProdutoDaLinha("v", "pm") + " AS produto_item, " + SqlMaterialDaLinha("v") +
           R"( AS material_item
          FROM pg_temp.efd_nota_item_mes v)" + SqlJuntaProdutoPrincipal("v", "pm") + R"(
         WHERE )" + nota.onde() + " AND " + SqlModeloC100("v") + R"( <> '65'
           AND v.id_item_nota IS NOT NULL AND v.geraregistroitem = 1 AND )" + quantidadeC170(l) + R"(
           AND v.cod_sit NOT IN ('02', '03', '04', '05')) v
  JOIN pg_temp.efd_nota_mes o ON o.id_nota_fiscal = v.id_nota_fiscal
  LEFT JOIN norda_ven.produto p ON p.codigo_produto = v.produto_item
  LEFT JOIN norda_mat.material m ON m.codigo_material = coalesce(v.material_item, p.codigo_material)
 ORDER BY o.ordem_nota, v.numero_item, v.id_item_nota
)";
}

// C190: the note's rows summed per tax situation, CFOP and rate; the reduction of an incoming note's
// rows takes their exempted base at its rate too (kC190ReducaoDesonerada).
std::string SqlRegistroC190(const efd::Layout& l) {
    const NotaC100 nota;
    // Summed by the note's id alone, the note's columns of C100's order from the note table.
    return R"(
SELECT 'C190' AS reg, g.cst_icms, g.cfop, g.aliq_icms, g.vl_opr, g.vl_bc_icms, g.vl_icms, g.vl_bc_icms_st, g.vl_icms_st,
       g.vl_red_bc, g.vl_ipi, g.cod_obs, g.id_nota_fiscal
  FROM (SELECT v.id_nota_fiscal,
       v.cst_icms,
       v.cfop,
       coalesce(v.aliquota_icms, 0) AS aliq_icms,
       sum(v.valor_contabil) AS vl_opr,
       sum(v.base_calculo_icms) AS vl_bc_icms,
       sum(v.valor_icms) AS vl_icms,
       sum(v.base_calculo_icms_st) AS vl_bc_icms_st,
       sum(CASE WHEN v.base_calculo_icms_st <> 0 THEN v.valor_icms_st ELSE 0 END) AS vl_icms_st,
       sum(v.valor_reducao_base_calculo))" +
           std::string(l.temRecurso(kC190ReducaoDesonerada) ? R"(
         + CASE WHEN min(v.tipo_documento) = 0
                THEN coalesce(sum(v.base_calculo_desoneracao_icms * v.aliquota_desoneracao_icms / 100), 0)
                ELSE 0 END)" : "") + R"( AS vl_red_bc,
       sum(CASE WHEN coalesce(v.aliquota_ipi, 0) <> 0 THEN v.vlr_ipi_item ELSE 0 END) AS vl_ipi,
       CAST(NULL AS varchar) AS cod_obs
  FROM pg_temp.efd_nota_item_mes v
 WHERE )" + nota.onde() + R"(
   AND v.id_item_nota IS NOT NULL
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
   AND NOT )" + SqlItemCortadoC170(l, "v") + R"(
 GROUP BY v.id_nota_fiscal, v.cst_icms, v.cfop, coalesce(v.aliquota_icms, 0)) g
  JOIN pg_temp.efd_nota_mes n ON n.id_nota_fiscal = g.id_nota_fiscal
 ORDER BY n.ordem_nota, g.cst_icms, g.cfop, g.aliq_icms
)";
}

namespace {

// The conditions under which a note declares its share of the interstate ICMS of a consumer sale
// (C101); such a note declares its poverty fund there and not in C191.
const char* const kPartilhaInterestadual = R"(
       v.situacao_nfe NOT IN ('C', 'G') AND v.uf IS DISTINCT FROM v.uf_empresa
   AND v.valor_icms_inter_uf_destino > 0 AND v.aliquota_interna_uf_destino > 0)";

} // namespace

// C101: the note's totals of the poverty fund and of the two states' shares. An incoming note (a
// consumer's return, which the company issues) carries its sale's shares, the consumer's state's as
// the destination's; on the return the company's state is the destination, so C101 turns them round.
// One line per note: its sums are the note's. The text applies the gate of the line too: a note of
// another state than the company's (a note without a state is of the company's).
std::string SqlRegistroC101(const efd::Layout&) {
    const NotaC100 nota;
    return "SELECT 'C101' AS reg, t.vl_fcp_uf_dest,"
           "       CASE WHEN t.tipo_documento = 0 THEN t.rem ELSE t.dest END AS vl_icms_uf_dest,"
           "       CASE WHEN t.tipo_documento = 0 THEN t.dest ELSE t.rem END AS vl_icms_uf_rem" +
           nota.chave("t") + "  FROM (SELECT " + nota.colunas("v") +
           "v.tipo_documento, sum(v.valor_fcp_uf_destino) AS vl_fcp_uf_dest,"
           "               sum(v.valor_icms_inter_uf_destino) AS dest, sum(v.valor_icms_inter_uf_rem) AS rem"
           "          FROM pg_temp.efd_nota_item_mes v"
           "         WHERE " + nota.onde() + " AND" + kPartilhaInterestadual +
           "   AND coalesce(CAST(v.uf AS varchar), CAST(:uf_empresa AS varchar))"
           "       IS DISTINCT FROM CAST(:uf_empresa AS varchar)" +
           "         GROUP BY " + nota.colunas("v") + "v.tipo_documento) t"
           " ORDER BY " + nota.ordem("t") + "2, 3, 4";
}

namespace {

// What the observation lines of a document leave out: voided and denied numbers, cancelled notes
// and outgoing consumer notes.
const char* const kObservavel = R"(
   AND v.cod_sit NOT IN ('02', '03', '04', '05') AND NOT (v.tipo_documento = 1 AND v.modelo = '65'))";

// Leaves out of C110 the NF-e the company issued, in the layouts without C110 for them.
std::string semNfePropria(const efd::Layout& l) {
    return l.temRecurso(kC110SemNfePropria) ? std::string(" AND NOT ") + kSqlNfePropria : std::string();
}

// The code of a note's or an observation's complementary information: its id's last six digits.
#define COD_INF(id) "lpad(right(CAST(" id " AS varchar), 6), 6, '0')"

} // namespace

// C110: the note's observation text; a note has one line at most (the text is the note's).
std::string SqlRegistroC110(const efd::Layout& l) {
    const NotaC100 nota;
    const std::string texto = SqlTextoDaNota(l, "v");
    const std::string linhas =
        std::string("SELECT 'C110' AS reg, " COD_INF("v.id_nota_fiscal") " AS cod_inf,"
                    " substr(translate(trim(") + texto + "), E'\\r\\n', '  '), 1, 247) AS txt_compl" +
        nota.fim("v") + "  FROM pg_temp.efd_nota_mes v WHERE " + nota.onde() +
        "   AND nullif(trim(" + texto + "), '') IS NOT NULL" + kObservavel + semNfePropria(l);
    return "SELECT d.* FROM (" + linhas + ") d ORDER BY " + ordemC100("d") + ", 3";
}

namespace {

// The documents an incoming note refers to (norda_mat.nota_entrada_documentos), outgoing and
// incoming notes, as a branch of C113 over the notes `a` with a C110 line.
std::string documentosReferenciados() {
    return R"(
    -- the notes the incoming note refers to
    SELECT DISTINCT CAST(r.tipo_documento AS varchar), CAST(r.emitente AS varchar), r.cod_part,
           coalesce(nullif(trim(r.modelo), ''), '55'), r.serie, r.documento, r.data_emissao,
           CASE WHEN coalesce(nullif(trim(r.modelo), ''), '55') = '55' THEN r.chave_acesso END, a.id_nota_fiscal
      FROM atual a
      JOIN norda_mat.nota_entrada_documentos nd ON nd.id_nota_fiscal = a.id_nota_fiscal
      JOIN norda_fis.v_nota_item_icms r ON r.id_nota_fiscal IN (nd.nota_saida_relacionada, nd.nota_entrada_relacionada)
     WHERE a.tipo_documento = 0
    UNION)";
}

// The notes of the month with a C110 line, under which C113 to C116 are written.
std::string notasComC110(const NotaC100& nota, const efd::Layout& l) {
    return "SELECT v.id_nota_fiscal, v.codigo_empresa, v.tipo_documento, v.id_entidade, v.data_emissao,"
           "       v.modelo, v.serie, v.documento"
           "  FROM pg_temp.efd_nota_mes v"
           " WHERE " + nota.onde() + " AND nullif(trim(" + SqlTextoDaNota(l, "v") + "), '') IS NOT NULL" + kObservavel + semNfePropria(l);
}

// The distinct rows (`lista`) of a source under C110 over its note `a` (`juncoes` reach them from
// a.id_nota_fiscal), over the notes with a C110 line, in C100's order and then `ordem`.
std::string sobC110(const efd::Layout& l, const std::string& lista, const std::string& juncoes,
                    const std::string& ordem) {
    const NotaC100 nota;
    const std::string linhas =
        "SELECT DISTINCT " + lista + nota.fim("a") + "  FROM (" + notasComC110(nota, l) + ") a " + juncoes;
    return "SELECT d.* FROM (" + linhas + ") d ORDER BY " + ordemC100("d") + ", " + ordem;
}

} // namespace

// C113: the documents the note refers to, from five sources (two, the notes given back, without
// kC113AcertosEConsumidor); written up to #FIM#, so the dates come formatted. Those of the notes
// with a C110 line, which C113 follows.
std::string SqlRegistroC113(const efd::Layout& l) {
    const NotaC100 nota;
    const bool daEmpresa = l.temRecurso(kC113DevolucoesDaEmpresa);
    const bool acertos = l.temRecurso(kC113AcertosEConsumidor);
    const std::string r = l.temRecurso(kC113DaPropriaNota) ? std::string(R"(
), r AS (
    -- the note's own rows the incoming view marks as given back
    SELECT DISTINCT CAST(e.tipo_documento AS varchar) AS ind_oper, CAST(e.emitente AS varchar) AS ind_emit,
           e.cod_part, coalesce(nullif(trim(e.modelo), ''), '55') AS cod_mod, e.serie, e.documento,
           e.data_emissao, CASE WHEN coalesce(nullif(trim(e.modelo), ''), '55') = '55' THEN e.chave_acesso END AS chave,
           a.id_nota_fiscal AS nota
      FROM atual a
      JOIN norda_fis.v_nota_entrada_icms e ON e.id_nota_fiscal = a.id_nota_fiscal AND e.origem = 'DS'
    UNION
    -- and those the outgoing view marks as given back
    SELECT DISTINCT CAST(s.tipo_documento AS varchar), CAST(s.emitente AS varchar), s.cod_part,
           coalesce(nullif(trim(s.modelo), ''), '55'), s.serie, s.documento, s.data_emissao, s.chave_acesso,
           a.id_nota_fiscal
      FROM atual a
      JOIN norda_fis.v_nota_saida_icms s ON s.id_nota_fiscal = a.id_nota_fiscal AND s.origem = 'DE'
)") + "\n)" : R"(
), r AS (
    -- incoming notes this note gives back
    SELECT DISTINCT CAST(e.tipo_documento AS varchar) AS ind_oper, CAST(e.emitente AS varchar) AS ind_emit,
           e.cod_part, coalesce(nullif(trim(e.modelo), ''), '55') AS cod_mod, e.serie, e.documento,
           e.data_emissao, CASE WHEN coalesce(nullif(trim(e.modelo), ''), '55') = '55' THEN e.chave_acesso END AS chave,
           a.id_nota_fiscal AS nota
      FROM atual a
      JOIN norda_nfe.nota_fiscal_devolucao d ON d.id_nota_fiscal = a.id_nota_fiscal
      JOIN norda_fis.v_nota_entrada_icms e ON e.id_nota_fiscal = d.id_nota_fiscal_devolvida)" +
           std::string(daEmpresa ? "\n     WHERE e.codigo_empresa = a.codigo_empresa" : "") + R"(
    UNION)" + (l.temRecurso(kDocumentosReferenciados) ? documentosReferenciados() : std::string()) +
           (acertos ? R"(
    -- the purchase notes of the settlement this complement note belongs to
    SELECT DISTINCT CAST(e.tipo_documento AS varchar), CAST(e.emitente AS varchar), e.cod_part,
           coalesce(nullif(trim(e.modelo), ''), '55'), e.serie, e.documento, e.data_emissao,
           CASE WHEN coalesce(nullif(trim(e.modelo), ''), '55') = '55' THEN e.chave_acesso END, a.id_nota_fiscal
      FROM atual a
      JOIN norda_pec.acerto_nota_fiscal c ON c.id_nota_fiscal = a.id_nota_fiscal AND c.tipo = 'C'
                                          AND c.id_categoria_complemento IS NOT NULL
      JOIN norda_pec.acerto_nota_fiscal j ON j.id_acerto = c.id_acerto AND j.tipo = 'J'
                                          AND j.id_nota_fiscal <> a.id_nota_fiscal
      JOIN norda_fis.v_nota_entrada_icms e ON e.id_nota_fiscal = j.id_nota_fiscal
    UNION
    -- the producers' notes of the cattle settlement of this purchase
    SELECT DISTINCT CASE WHEN o.operacao = 'E' THEN '0' ELSE '1' END,
           CASE WHEN norda.so_numero(p.cpf_cnpj) = norda.so_numero(emp.cgc) THEN '0' ELSE '1' END,
           CAST(a.id_entidade AS varchar),
           CASE WHEN p.modelo = 5 THEN '55' WHEN p.modelo IS NULL THEN '04' ELSE lpad(CAST(p.modelo AS varchar), 2, '0') END,
           p.serie, p.numero_nota_fiscal_produtor, p.data_emissao, CASE WHEN p.modelo = 5 THEN p.chave_acesso END,
           a.id_nota_fiscal
      FROM atual a
      JOIN norda_fis.empresa emp ON emp.codigo_empresa = a.codigo_empresa
      JOIN norda_pec.acerto_nota_fiscal an ON an.id_nota_fiscal = a.id_nota_fiscal
      JOIN norda_pec.acerto ac ON ac.id_acerto = an.id_acerto
      JOIN norda_pec.ordem_compra_gado og ON og.id_ordem_compra_gado = ac.id_ordem_compra_gado
      JOIN norda_pec.nota_fiscal_produtor p ON p.id_ordem_compra_gado = og.id_ordem_compra_gado
      LEFT JOIN norda_mat.natureza_operacao o ON o.codigo_natureza_operacao = p.cfop
     WHERE a.tipo_documento = 0)" + std::string(l.temRecurso(kC113ProdutorSemModelo7) ? " AND coalesce(p.modelo, 0) <> 7" : "") + R"(
    UNION)" : std::string()) + R"(
    -- outgoing notes this note gives back
    SELECT DISTINCT CAST(s.tipo_documento AS varchar), CAST(s.emitente AS varchar), s.cod_part,
           coalesce(nullif(trim(s.modelo), ''), '55'), s.serie, s.documento, s.data_emissao, s.chave_acesso,
           a.id_nota_fiscal
      FROM atual a
      JOIN norda_nfe.nota_fiscal_devolucao d ON d.id_nota_fiscal = a.id_nota_fiscal
      JOIN norda_fis.v_nota_saida_icms s ON s.id_nota_fiscal = d.id_nota_fiscal_devolvida
     WHERE )" + std::string(daEmpresa ? "s.codigo_empresa = a.codigo_empresa AND " : "") +
           (acertos ? "s.modelo NOT IN ('65', '59')" : "s.modelo <> '65'") + (acertos ? R"(
    UNION
    -- the consumer note (65) a note typed at a terminal stands for
    SELECT DISTINCT CAST(f.tipo_documento AS varchar), CAST(f.emitente AS varchar), CAST(NULL AS varchar),
           md.codigo, f.serie, f.documento, f.data_emissao, f.chave_acesso, a.id_nota_fiscal
      FROM atual a
      JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = a.id_nota_fiscal AND ns.digitada = 1
                                   AND ns.sequencial_pdv IS NOT NULL
      JOIN norda_nfe.nota_fiscal f ON f.id_nota_fiscal = ns.id_nota_fiscal_referenciada AND f.modelo = '65'
      JOIN norda_fis.modelo_documento_efd md ON md.codigo = f.modelo)" : "") + "\n)";
    return "WITH atual AS (" + notasComC110(nota, l) + r + R"(
SELECT 'C113' AS reg, r.ind_oper, r.ind_emit, r.cod_part, r.cod_mod, substr(norda.retira_espacos(r.serie), 1, 3) AS ser,
       CAST(NULL AS varchar) AS sub, substr(r.documento, 1, 9) AS num_doc, to_char(r.data_emissao, 'DDMMYYYY') AS dt_doc,
       r.chave AS chv_doce, '#FIM#' AS fim, 'documento referenciado' AS descricao)" + nota.chave("a") + R"(
  FROM r
  JOIN atual a ON a.id_nota_fiscal = r.nota
 ORDER BY )" + nota.ordem("a") + R"(r.data_emissao, r.cod_mod, r.serie, r.documento,
          r.ind_oper, r.ind_emit, r.cod_part, r.chave
)";
}

// C114: the coupon of a terminal the note was issued for. A terminal without a model is kept and
// written as the fiscal printer C400 declares ("2D"): the layout admits only coupon models here.
std::string SqlRegistroC114(const efd::Layout& l) {
    return sobC110(l, R"('C114' AS reg, coalesce(md.codigo, '2D') AS cod_mod, p.numero_serie AS ecf_fab,
       p.codigo_pdv AS ecf_cx, ns.numero_cupom AS num_doc, ns.data_cupom AS dt_doc)",
                   R"(
  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = a.id_nota_fiscal
  JOIN norda_fin.pdv p ON p.id_pdv = ns.sequencial_pdv
  LEFT JOIN norda_fis.modelo_documento_efd md ON md.id_modelo_documento_efd = p.id_modelo_documento_efd
 WHERE ns.numero_cupom IS NOT NULL AND coalesce(md.codigo, '55') <> '65')",
                   "5, 6, 2, 3, 4");
}

// C115: the pick-up place (the company) and the delivery place of the note's sales order.
std::string SqlRegistroC115(const efd::Layout& l) {
    return sobC110(l, R"('C115' AS reg, '0' AS ind_carga,
       CASE WHEN e.tipo_pessoa = 'J' THEN norda.so_numero(e.cgc) END AS cnpj_col,
       norda.so_numero(e.inscricao_estadual) AS ie_col,
       CASE WHEN e.tipo_pessoa = 'F' THEN norda.so_numero(e.cgc) END AS cpf_col,
       ce.codigo_municipio_ibge AS cod_mun_col,
       CASE WHEN en.tipo_entidade = 'J' THEN norda.so_numero(en.cpf_cnpj) END AS cnpj_entg,
       CASE WHEN en.tipo_entidade <> 'E' THEN norda.so_numero(en.rg_inscricao) END AS ie_entg,
       CASE WHEN en.tipo_entidade = 'F' THEN norda.so_numero(en.cpf_cnpj) END AS cpf_entg,
       cg.codigo_municipio_ibge AS cod_mun_entg)",
                   R"(
  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = a.id_nota_fiscal
  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal
  JOIN norda_ven.pedido pe ON pe.id_pedido = ns.id_pedido
  JOIN norda_fin.cidade cg ON cg.id_cidade = pe.id_cidade_entrega
  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
  LEFT JOIN norda_fin.cep cp ON cp.cep = e.cep
  LEFT JOIN norda_fin.cidade ce ON ce.id_cidade = cp.id_cidade
  LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade
 WHERE n.tipo_documento = 1 AND trim(n.modelo) IN ('01', '1B', '04'))",
                   "7, 8, 9, 10, 3, 4, 5, 6");
}

// C116: the CF-e (59) a note typed at a terminal stands for.
std::string SqlRegistroC116(const efd::Layout& l) {
    return sobC110(l, R"('C116' AS reg, f.modelo AS cod_mod, p.sat_numero_serie_equipamento AS nr_sat,
       f.chave_acesso AS chv_cfe, f.documento AS num_cfe, f.data_emissao AS dt_doc)",
                   R"(
  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = a.id_nota_fiscal
  JOIN norda_fin.pdv p ON p.id_pdv = ns.sequencial_pdv
  JOIN norda_nfe.nota_fiscal f ON f.id_nota_fiscal = ns.id_nota_fiscal_referenciada AND f.modelo = '59'
 WHERE ns.digitada = 1)",
                   "4, 2, 3, 5, 6");
}

// C120: one line per import declaration and drawback act of the month's model 01 notes (the line's
// gate).
std::string SqlRegistroC120(const efd::Layout&) {
    const NotaC100 nota;
    return R"(
SELECT 'C120' AS reg, CAST(coalesce(v.cod_doc_imp, 0) AS varchar) AS cod_doc_imp,
       v.numero_declaracao_importacao AS num_doc_imp,
       sum(v.valor_pis) AS pis_imp, sum(v.valor_cofins) AS cofins_imp, v.num_acdraw)" + nota.chave("v") + R"(
  FROM pg_temp.efd_nota_entrada_mes v
 WHERE )" + nota.onde() + R"( AND trim(v.modelo) = '01' AND v.cod_sit NOT IN ('02', '03')
   AND v.importacao = 1
 GROUP BY )" + nota.colunas("v") + R"(coalesce(v.cod_doc_imp, 0), v.numero_declaracao_importacao, v.num_acdraw
HAVING sum(v.valor_pis + v.valor_cofins) > 0
 ORDER BY )" + nota.ordem("v") + R"(2, 3, 6
)";
}

// C130: the ISSQN, IRRF and social security of an outgoing note's tax rows: those of the month's
// outgoing notes that have tax rows (the line's gate), but consumer notes.
std::string SqlRegistroC130(const efd::Layout&) {
    const NotaC100 nota;
    const std::string notas = "(SELECT v.id_nota_fiscal, v.tipo_documento, v.valor_total" +
                              nota.ordenacao("v") + " FROM pg_temp.efd_nota_mes v WHERE " + nota.onde() +
                              " AND v.cod_sit NOT IN ('02', '03'))";
    return R"(
SELECT 'C130' AS reg, n.valor_total AS vl_serv_nt,
       sum(CASE WHEN t.codigo_tipo_imposto = 11 THEN t.base_calculo ELSE 0 END) AS vl_bc_issqn,
       sum(CASE WHEN t.codigo_tipo_imposto = 11 THEN t.imposto_debitado ELSE 0 END) AS vl_issqn,
       sum(CASE WHEN t.codigo_tipo_imposto = 5 THEN t.base_calculo ELSE 0 END) AS vl_bc_irrf,
       sum(CASE WHEN t.codigo_tipo_imposto = 5 THEN t.imposto_debitado ELSE 0 END) AS vl_irrf,
       sum(CASE WHEN t.codigo_tipo_imposto = 6 THEN t.base_calculo ELSE 0 END) AS vl_bc_prev,
       sum(CASE WHEN t.codigo_tipo_imposto = 6 THEN t.imposto_debitado ELSE 0 END) AS vl_prev)" + nota.chave("n") + R"(
  FROM )" + notas + R"( n
  JOIN norda_fis.tributacao_saida t ON t.sequencial_nota_saida = n.id_nota_fiscal
 WHERE n.tipo_documento = 1 AND n.modelo <> '65'
 GROUP BY )" + nota.colunas("n") + R"(n.valor_total ORDER BY )" + ordemC100("n") + R"(
)";
}

namespace {

// The instalments of a note's titles in three branches: receivable titles of an outgoing note,
// payable titles of an incoming one without a supplier's advance (the title's value), and those
// with one (the due date's own value, due no earlier than the note). Each branch numbers its rows
// over the whole note: those of the month's model 01 notes (`notas`, with C100's order columns;
// C140's gate), each row with its note, numbered per note. Without a supplier's advance apart
// (kC140AdiantamentoAParte off) every payable title is of the second branch.
std::string parcelas(const efd::Layout& l) {
    const bool adiantamento = l.temRecurso(kC140AdiantamentoAParte);
    const NotaC100 nota;
    const auto daNota = [&](const std::string& tabela) {
        return "  JOIN notas n ON n.id_nota_fiscal = " + tabela + ".id_nota_fiscal";
    };
    const std::string e = " WHERE";
    const std::string porNota = "PARTITION BY n.id_nota_fiscal ";
    const std::string colunaNota = "n.id_nota_fiscal, ";
    return "notas AS (SELECT v.id_nota_fiscal" + nota.ordenacao("v") +
           " FROM pg_temp.efd_nota_mes v WHERE " + nota.onde() +
           " AND trim(v.modelo) = '01' AND v.cod_sit NOT IN ('02', '03')), " +
           R"(parcelas AS (
    SELECT )" + colunaNota + R"('R' AS tipo, t.numero_titulo AS chave, t.sequencial_especie_titulo, t.data_vencimento, t.valor,
           row_number() OVER ()" + porNota + R"(ORDER BY t.data_vencimento, t.id_titulo_receber) AS num_parc
      FROM norda_fin.relacionamento_titulo_receber r
      JOIN norda_fin.titulo_receber t ON t.id_titulo_receber = r.id_titulo_receber
    )" + daNota("r") + R"(
    UNION ALL
    SELECT )" + colunaNota + R"('P', t.numero_titulo, t.sequencial_especie_titulo, vn.data_vencimento, t.valor,
           row_number() OVER ()" + porNota + R"(ORDER BY vn.data_vencimento, vn.id_vencimento_nota)
      FROM norda_mat.vencimentos_nota vn
      JOIN norda_fin.titulo_pagar t ON t.id_titulo_pagar = vn.id_titulo_pagar
    )" + daNota("vn") + (adiantamento ? e + R"( NOT EXISTS (SELECT 1 FROM norda_fin.adiantamento_fornecedor a WHERE a.id_titulo_pagar = t.id_titulo_pagar)
    UNION ALL
    SELECT )" + colunaNota + R"('P', t.numero_titulo, t.sequencial_especie_titulo,
           greatest(vn.data_vencimento, n.data_emissao),
           vn.valor, row_number() OVER ()" + porNota + R"(ORDER BY vn.data_vencimento, vn.id_vencimento_nota)
      FROM norda_mat.vencimentos_nota vn
      JOIN norda_fin.titulo_pagar t ON t.id_titulo_pagar = vn.id_titulo_pagar
    )" + daNota("vn") + e + R"( EXISTS (SELECT 1 FROM norda_fin.adiantamento_fornecedor a WHERE a.id_titulo_pagar = t.id_titulo_pagar))"
                                       : std::string()) + R"(
))";
}

// C140's titles of the note, one per kind and key, the first in `vez` 1 (the line written).
const char* const kTitulos = R"(
titulos AS (
    SELECT p.*, row_number() OVER (PARTITION BY p.id_nota_fiscal ORDER BY p.tipo DESC, p.vencimento, p.chave) AS vez
      FROM (SELECT p.id_nota_fiscal, p.tipo, p.chave, et.codigo_especie, et.descricao, sum(p.valor) AS valor,
                   min(p.data_vencimento) AS vencimento
              FROM parcelas p
              LEFT JOIN norda_fin.especie_titulo et ON et.sequencial_especie_titulo = p.sequencial_especie_titulo
             GROUP BY p.id_nota_fiscal, p.tipo, p.chave, et.codigo_especie, et.descricao) p
))";

} // namespace

// C140: the first title of each model 01 note.
std::string SqlRegistroC140(const efd::Layout& l) {
    return "WITH " + parcelas(l) + ", " + kTitulos + R"(
SELECT 'C140' AS reg, CASE t.tipo WHEN 'R' THEN '0' ELSE '1' END AS ind_emit,
       CASE t.codigo_especie WHEN 'DUP' THEN '00' WHEN 'CHQ' THEN '01' ELSE '99' END AS ind_tit,
       t.descricao AS desc_tit, CAST(t.chave AS varchar) AS num_tit, 1 AS qtd_parc, t.valor AS vl_tit,
       t.chave, t.tipo, t.id_nota_fiscal
  FROM titulos t
  JOIN notas n ON n.id_nota_fiscal = t.id_nota_fiscal
 WHERE t.vez = 1
 ORDER BY )" + ordemC100("n") + R"(
)";
}

// C141: the instalments of each model 01 note's first title (the C140 line's), keeping their
// numbers over the note.
std::string SqlRegistroC141(const efd::Layout& l) {
    return "WITH " + parcelas(l) + ", " + kTitulos + R"(
SELECT 'C141' AS reg, p.num_parc, p.data_vencimento AS dt_vcto, p.valor AS vl_parc, p.id_nota_fiscal
  FROM parcelas p
  JOIN titulos t ON t.id_nota_fiscal = p.id_nota_fiscal AND t.chave = p.chave AND t.vez = 1
  JOIN notas n ON n.id_nota_fiscal = p.id_nota_fiscal
 ORDER BY )" + ordemC100("n") + R"(, p.tipo DESC, p.num_parc, p.data_vencimento, p.valor
)";
}

// C160: the volumes of an outgoing 01/04 note; a carrier declares no participant of its own.
std::string SqlRegistroC160(const efd::Layout& l) {
    const NotaC100 nota;
    const bool informados = l.temRecurso(kC160VolumesInformados);
    const std::string linhas = R"(
SELECT 'C160' AS reg,
       CASE WHEN e.ramo_atividade = 'TRAN' AND nullif(trim(e.cgc), '') IS NOT NULL THEN NULL
            ELSE CAST(v.id_entidade AS varchar) END AS cod_part,
       v.placa_veiculo AS veic_id, )" +
                               std::string(informados ? "round(v.quantidade_volumes)" : "round(coalesce(v.quantidade_volumes, 0))") +
                               R"( AS qtd_vol,
       v.peso_bruto AS peso_brt, v.peso_liquido AS peso_liq, v.uf_placa AS uf_id,
       CASE WHEN e.ramo_atividade = 'TRAN' AND nullif(trim(e.cgc), '') IS NOT NULL THEN 0
            ELSE coalesce(v.id_entidade, 0) END AS codigo_participante)" + nota.fim("v") +
                               R"(, row_number() OVER (PARTITION BY v.id_nota_fiscal ORDER BY v.id_item_nota) AS vez
  FROM pg_temp.efd_nota_saida_mes v
  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
 WHERE )" + nota.onde() + R"( AND trim(v.modelo) IN ('01', '04') AND v.cod_sit <> '02')";
    return "SELECT d.* FROM (" + linhas + " AND v.cod_sit <> '03') d WHERE d.vez = 1 ORDER BY " + ordemC100("d");
}

// C172: an outgoing 01 item carries no ISSQN: a line per C170 line of the month's outgoing model 01
// notes, keyed by the item.
std::string SqlRegistroC172(const efd::Layout& l) {
    const NotaC100 nota;
    return R"(
SELECT 'C172' AS reg, '0' AS vl_bc_issqn, '0' AS aliq_issqn, '0' AS vl_issqn, v.id_item_nota
  FROM pg_temp.efd_nota_saida_mes v
 WHERE )" + nota.onde() + R"( AND trim(v.modelo) = '01'
   AND v.id_item_nota IS NOT NULL AND v.geraregistroitem = 1 AND )" + quantidadeC170(l) + R"(
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
 ORDER BY )" + nota.ordem("v") + R"(v.numero_item, v.id_item_nota
)";
}

// C191: the poverty fund of the rows of the C190 line's group, by the kind of its tax situation:
// every group of a note with a poverty-fund total (C100's) that does not meet C101's conditions,
// keyed by the note and the C190 line's tax situation, CFOP and rate.
std::string SqlRegistroC191(const efd::Layout&) {
    const NotaC100 nota;
    const std::string somas = R"(
SELECT 'C191' AS reg,
       trunc(sum(CASE WHEN v.cst_icms IN ('000', '010', '020', '051', '070') THEN v.valor_combate_pobreza_total ELSE 0 END), 2)
         AS vl_fcp_op,
       trunc(sum(CASE WHEN v.cst_icms IN ('030', '070', '090', '201', '202', '203', '900') THEN v.valor_combate_pobreza_total
                      ELSE 0 END), 2) AS vl_fcp_st,
       trunc(sum(CASE WHEN v.cst_icms IN ('060', '500') THEN v.valor_combate_pobreza_total ELSE 0 END), 2) AS vl_fcp_ret)";
    const std::string linhas = R"( AND v.id_item_nota IS NOT NULL
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
   AND v.valor_combate_pobreza_total > 0)";
    // The notes' sums are taken over the few notes with a line of the fund, not over the month's.
    return "WITH comFundo AS (SELECT DISTINCT v.id_nota_fiscal FROM pg_temp.efd_nota_item_mes v WHERE " + nota.onde() +
           " AND v.valor_combate_pobreza_total > 0),"
           " notas AS (SELECT v.id_nota_fiscal FROM comFundo c"
           " JOIN pg_temp.efd_nota_item_mes v ON v.id_nota_fiscal = c.id_nota_fiscal WHERE " + nota.onde() +
           " GROUP BY v.id_nota_fiscal HAVING sum(v.valor_combate_pobreza_total) > 0"
           " AND NOT bool_or(coalesce((" + kPartilhaInterestadual + "), false)))" + somas +
           R"(, v.id_nota_fiscal, v.cst_icms, v.cfop, coalesce(v.aliquota_icms, 0) AS aliq_icms
  FROM pg_temp.efd_nota_item_mes v
  JOIN notas n ON n.id_nota_fiscal = v.id_nota_fiscal
 WHERE )" + nota.onde() + linhas + R"( AND v.cfop IS NOT NULL
 GROUP BY )" + nota.colunas("v") + R"(v.cst_icms, v.cfop, coalesce(v.aliquota_icms, 0)
 ORDER BY )" + nota.ordem("v") + R"(v.cst_icms, v.cfop, coalesce(v.aliquota_icms, 0)
)";
}

namespace {

// The types of adjustment whose observations are C195 lines of their own, with their own C197
// lines: presumed credit (CAT 66, kAjustesCat66) and electric energy (kAjustesDeEnergia); none
// when every observation is a plain one.
std::string tiposComObservacao(const efd::Layout& l) {
    std::string tipos = l.temRecurso(kAjustesCat66) ? "'PC'" : "";
    if (l.temRecurso(kAjustesDeEnergia)) tipos += tipos.empty() ? "'EE'" : ", 'EE'";
    return tipos;
}

// The note's book observations C195 writes (`o`): plain ones (no presumed-credit or
// electric-energy adjustment on them) and those of its PC and EE adjustments, with the
// observation's own id on an adjustment's row (`ajuste`), 0 on a plain one. Of C100's notes
// (`notas`), the adjustments' observations of cancelled notes are left out as the note's gate leaves
// them, and each row carries its note's columns.
std::string observacoesC195(const NotaC100& nota, const efd::Layout& l) {
    const std::string tipos = tiposComObservacao(l);
    // The observations join the notes, not their item lines: what leaves an observation out is the
    // note's, and a month's lines are many times its notes.
    std::string t = "notas AS (SELECT v.id_nota_fiscal, v.cod_sit, v.tipo_documento" + nota.ordenacao("v") +
                    " FROM pg_temp.efd_nota_mes v WHERE " + nota.onde() + "), ";
    t += R"(o AS (
    SELECT DISTINCT v.id_nota_fiscal, ol.id_observacao_livro, ol.descricao, 0 AS ajuste)" + nota.ordenacao("v") + R"(
      FROM notas v
      JOIN norda_fis.observacao_livro ol ON ol.id_nota_fiscal = v.id_nota_fiscal
     WHERE TRUE)" + kObservavel;
    if (tipos.empty()) return t + ")";
    t += R"(
       AND NOT EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal_ajuste a
                        WHERE a.id_observacao_livro = ol.id_observacao_livro AND a.tipo_ajuste IN ()" + tipos + R"())
    UNION
    SELECT ol.id_nota_fiscal, ol.id_observacao_livro, ol.descricao, ol.id_observacao_livro)" + nota.ordenacao("n") + R"(
      FROM norda_fis.observacao_livro ol
      JOIN norda_nfe.nota_fiscal_ajuste a ON a.id_observacao_livro = ol.id_observacao_livro
      JOIN notas n ON n.id_nota_fiscal = ol.id_nota_fiscal AND n.cod_sit NOT IN ('02', '03')
     WHERE a.tipo_ajuste IN ()" + tipos + R"()
))";
    return t;
}

// The order of the C195 lines of a note: the rate difference, then FUNDERSUL, then the others, each
// by the observation's id.
std::string ordemC195(const std::string& o) {
    return "CASE WHEN " + o + ".descricao LIKE '%Dif. Aliquota no vr de%' THEN 'MS70000001'"
           "     WHEN " + o + ".descricao = 'Recolhimento da contribuição destinada ao FUNDERSUL' THEN 'MS70000002'"
           "     ELSE 'OUTROS' END";
}

} // namespace

// C195: the observations with text, cut to 247 characters (kC195TextoAparado: trimmed first); the
// last column but one is the observation's own id on an adjustment's line, 0 on a plain one.
std::string SqlRegistroC195(const efd::Layout& l) {
    const NotaC100 nota;
    return "WITH " + observacoesC195(nota, l) + R"(
SELECT 'C195' AS reg, )" COD_INF("o.id_observacao_livro") R"( AS cod_obs,
       )" + (l.temRecurso(kC195TextoAparado) ? "substr(translate(trim(o.descricao), E'\\r', ' '), 1, 247)"
                                                 : "substr(translate(o.descricao, E'\\r\\n', '  '), 1, 247)") +
           R"( AS txt_compl, '#FIM#' AS fim,
       o.id_nota_fiscal, o.id_observacao_livro, )" + ordemC195("o") + R"( AS ordem,
       o.ajuste AS id_observacao_fiscal_ajuste
  FROM o
 WHERE nullif(trim(o.descricao), '') IS NOT NULL
 ORDER BY )" + nota.ordem("o") + R"(7, 6
)";
}

namespace {

// The note's adjustments (`a`) of one type on the observation of each C195 line that takes
// adjustments (`ch`).
std::string ajustesDaObservacao(const std::string& tipo) {
    return "chamadas ch JOIN norda_nfe.nota_fiscal_ajuste a ON a.id_nota_fiscal = ch.id_nota_fiscal"
           " AND a.id_observacao_livro = ch.id_observacao AND a.tipo_ajuste = '" + tipo + "'";
}

} // namespace

namespace {

// The amounts of C197's rate-difference line of a purchase's items `n`: its base, its rate, and
// its value as ICMS or as other values, as the company counts it (kC197DifalPelaEmpresa), else
// always as other values (kC197DifalEmOutros) or always as ICMS; summed per code, item and rate
// (kC197DifalSomado).
std::string difalC197(const efd::Layout& l) {
    const bool soma = l.temRecurso(kC197DifalSomado);
    const auto total = [&](const std::string& v) { return soma ? "sum(" + v + ")" : v; };
    std::string icms, outros;
    if (l.temRecurso(kC197DifalPelaEmpresa)) {
        icms = "CASE WHEN n.cons_dif_aliquota_c197 = 'I' THEN n.valor_icms_diferencial ELSE 0 END";
        outros = "CASE WHEN n.cons_dif_aliquota_c197 = 'O' THEN n.valor_icms_diferencial ELSE 0 END";
    } else if (l.temRecurso(kC197DifalEmOutros)) {
        icms = "0";
        outros = "n.valor_icms_diferencial";
    } else {
        icms = "n.valor_icms_diferencial";
        outros = "0";
    }
    // A company whose assessment books the rate differences itself (its DIFAL entries, or entries paid
    // outside the assessment: gera_ajuste_difal_e110, gera_extra_apuracao_difal_e110) has E110 take
    // them from E111: the note's line informs the value as other values.
    icms = "CASE WHEN n.difal_pela_apuracao THEN 0 ELSE " + icms + " END";
    outros = "CASE WHEN n.difal_pela_apuracao THEN n.valor_icms_diferencial ELSE " + outros + " END";
    return total("n.base_calculo_icms_diferencial") + " AS vl_bc_icms, n.diferencial_aliquota_icms AS aliq_icms,\n           " +
           total(icms) + " AS vl_icms,\n           " + total(outros) + " AS vl_outros";
}

} // namespace

// C197: the adjustments under a C195 line. A plain observation takes the note-wide ones (the
// rate difference and presumed credit of purchases, FUNDERSUL, presumed credit and exempted ICMS),
// an adjustment's observation only its own adjustments. A CAT 66 adjustment's amounts stand for the
// GIA's columns, which are never below zero, and the layout has no negative amounts: where the note's
// lines carry more than its GIA, the amount is written as zero. The lines of each C195 line that
// takes adjustments (`chamadas`: each adjustment's observation and the first plain observation of a
// note, as C195's hook asks for them; its observation the line's own on an adjustment's line, 0 on a
// plain one), in the order of the C195 lines, each row ending with its C195 line's note and
// observation and with 1 on a purchase's rate-difference line (`difal`, 0 on the others): E116 pays
// those of a special-debit code as the file books them.
std::string SqlRegistroC197(const efd::Layout& l) {
    const NotaC100 nota;
    // The C195 line's columns a row carries, leading each branch's select list and grouping.
    const auto linha = [&](const std::string& a) {
        return a + ".id_nota_fiscal, " + a + ".id_c195, " + a + ".ordem_c195" + nota.ordenacao(a) + ", ";
    };
    std::string t = "WITH " + observacoesC195(nota, l) + R"(, chamadas AS (
    SELECT c.id_nota_fiscal, c.id_observacao_livro AS id_c195, c.ajuste AS id_observacao, c.ordem AS ordem_c195)" +
             nota.ordenacao("c") + R"(
      FROM (SELECT o.*, )" + ordemC195("o") + R"( AS ordem,
                   row_number() OVER (PARTITION BY o.id_nota_fiscal, o.ajuste = 0
                                      ORDER BY )" + ordemC195("o") + R"(, o.id_observacao_livro) AS vez
              FROM o WHERE nullif(trim(o.descricao), '') IS NOT NULL) c
     WHERE c.ajuste > 0 OR c.vez = 1
), )";
    t += R"(nota AS (
    SELECT v.*, ch.id_c195, ch.ordem_c195, )" + std::string(l.temRecurso(kAjusteDifalDaNota) ? "coalesce(nullif(trim(v.cod_ajuste_difal), ''), nullif(trim(c.codigo_ajuste_dif_aliquota), ''))" : "nullif(trim(c.codigo_ajuste_dif_aliquota), '')") + R"( AS cod_difal,
           e.gerar_registro_c197, e.cons_dif_aliquota_c197, )" DIFAL_PELA_APURACAO R"(,
           )" + SqlCodigoItemDaLinha("v", "pm") +
         R"( AS cod_item,
           )" + (tiposComObservacao(l).empty() ? std::string("TRUE") : R"(NOT EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal_ajuste a
                        WHERE a.id_observacao_livro = ch.id_observacao
                          AND a.tipo_ajuste IN ()" + tiposComObservacao(l) + R"()))") + R"( AS geral,
           CAST(:GERA_CREDITO_PRESUMIDO_C197 AS integer) = 1 AS credito_presumido
      FROM chamadas ch JOIN pg_temp.efd_nota_item_mes v ON v.id_nota_fiscal = ch.id_nota_fiscal)" +
         SqlJuntaProdutoPrincipal("v", "pm") + R"(
      JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
      LEFT JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = v.sequencial_categoria_entrada
     WHERE v.id_item_nota IS NOT NULL
       AND NOT (v.tipo_documento = 0 AND v.cod_sit IN ('02', '03', '04', '05'))
       -- Each branch below that reads these lines takes one of these amounts above zero: the
       -- notes' other lines are not carried through.
       AND (v.diferencial_aliquota_icms > 0 OR v.valor_fundersul > 0 OR v.valor_credito_presumido > 0
            OR v.valor_desoneracao_icms > 0)
), ajustes AS (
    SELECT )" + linha("n") + R"(substr(n.cod_difal, 1, 10) AS cod_aj, CAST(NULL AS varchar) AS descr_compl_aj, n.cod_item,
           )" + difalC197(l) + R"(, 1 AS difal
      FROM nota n
     WHERE n.geral AND n.tipo_documento = 0 AND n.diferencial_aliquota_icms > 0 AND n.gerar_registro_c197 = 1
       AND n.cod_difal IS NOT NULL)";
    // Equal item rows of one note are one row of the union: summed, none is lost.
    if (l.temRecurso(kC197DifalSomado))
        t += R"(
     GROUP BY )" + linha("n") + R"(substr(n.cod_difal, 1, 10), n.cod_item, n.diferencial_aliquota_icms)";
    if (l.temRecurso(kC197Fundersul))
        t += R"(
    UNION
    SELECT )" + linha("n") + R"('MS70000002', NULL, n.cod_item, 0, 0, sum(n.valor_fundersul), 0, 0
      FROM nota n
     WHERE n.geral AND n.tipo_documento = 1 AND n.data_emissao >= TIMESTAMP '2019-03-01' AND n.valor_fundersul > 0
     GROUP BY )" + linha("n") + R"(n.cod_item)";
    if (l.temRecurso(kC197CreditoPresumido))
        t += R"(
    UNION
    SELECT )" + linha("n") + R"(substr(n.cod_difal, 1, 10), 'CRÉDITO PRESUMIDO', NULL, sum(n.base_credito_presumido), n.aliquota_credito_presumido,
           sum(n.valor_credito_presumido), 0, 0
      FROM nota n
     WHERE n.geral AND n.credito_presumido AND n.tipo_documento = 0 AND n.aliquota_credito_presumido > 0
       AND n.valor_credito_presumido > 0 AND n.cod_difal IS NOT NULL
     GROUP BY )" + linha("n") + R"(substr(n.cod_difal, 1, 10), n.aliquota_credito_presumido
    UNION
    SELECT )" + linha("n") + R"(substr(n.cod_ajuste_credito_presumido, 1, 10), 'CRÉDITO PRESUMIDO', NULL, sum(n.base_credito_presumido),
           n.aliquota_credito_presumido, sum(n.valor_credito_presumido), 0, 0
      FROM nota n
     WHERE n.geral AND n.credito_presumido AND n.tipo_documento = 1 AND n.data_emissao >= TIMESTAMP '2019-03-01'
       AND n.aliquota_credito_presumido > 0 AND n.valor_credito_presumido > 0
       AND nullif(trim(n.cod_ajuste_credito_presumido), '') IS NOT NULL
     GROUP BY )" + linha("n") + R"(substr(n.cod_ajuste_credito_presumido, 1, 10), n.aliquota_credito_presumido)";
    if (l.temRecurso(kC197IcmsDesonerado))
        t += R"(
    UNION
    SELECT )" + linha("n") + R"(substr(n.cod_ajuste_icms_desonerado, 1, 10), 'ICMS DESONERADO', NULL, sum(n.base_calculo_desoneracao_icms),
           n.aliquota_desoneracao_icms, sum(n.valor_desoneracao_icms), 0, 0
      FROM nota n
     WHERE n.geral AND n.gerar_registro_c197 = 1 AND n.valor_desoneracao_icms > 0
       AND nullif(trim(n.cod_ajuste_icms_desonerado), '') IS NOT NULL
       AND (n.tipo_documento = 0 OR n.data_emissao >= TIMESTAMP '2019-03-01')
     GROUP BY )" + linha("n") + R"(substr(n.cod_ajuste_icms_desonerado, 1, 10), n.aliquota_desoneracao_icms)";
    if (l.temRecurso(kAjustesCat66))
        t += R"(
    UNION
    SELECT )" + linha("ch") + R"(a.cod_ajuste, a.decricao, NULL, greatest(sum(a.base_calculo_icms), 0), sum(a.aliquota_icms),
           greatest(sum(a.valor_icms), 0), greatest(sum(a.outros_valores), 0), 0
      FROM )" + ajustesDaObservacao("PC") + R"(
     GROUP BY )" + linha("ch") + R"(a.cod_ajuste, a.decricao)";
    if (l.temRecurso(kAjustesDeEnergia))
        t += R"(
    UNION
    SELECT )" + linha("ch") + R"(a.cod_ajuste, substr(a.decricao, 1, 247), a.codigo_produto, sum(a.base_calculo_icms), sum(a.aliquota_icms),
           sum(a.valor_icms), sum(a.outros_valores), 0
      FROM )" + ajustesDaObservacao("EE") + R"(
     GROUP BY )" + linha("ch") + R"(a.cod_ajuste, substr(a.decricao, 1, 247), a.codigo_produto)";
    t += R"(
)
SELECT 'C197' AS reg, a.cod_aj, a.descr_compl_aj, a.cod_item, a.vl_bc_icms, a.aliq_icms, a.vl_icms, a.vl_outros,
       a.id_nota_fiscal, a.id_c195, a.difal
  FROM ajustes a
 ORDER BY )" + ordemC100("a") + R"(, a.ordem_c195, a.id_c195, a.cod_aj, a.cod_item, a.aliq_icms, a.descr_compl_aj, a.vl_bc_icms, a.vl_icms, a.vl_outros
)";
    return t;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The fiscal printers (C400 to C490)

// The group's outgoing coupons of the period, with the terminal their exit names, if any.
std::string cuponsDoPeriodo() {
    return "SELECT DISTINCT v.id_nota_fiscal, v.serie, v.data_emissao, ns.sequencial_pdv"
           "  FROM pg_temp.efd_nota_saida_mes v"
           "  LEFT JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = v.id_nota_fiscal"
           " WHERE " +
           documentosDoPeriodo("C400");
}

} // namespace

// C400: the terminals with coupons of the period, tied to them or of their series on a day they
// closed with a Z reduction.
std::string SqlRegistroC400(const efd::Layout& l) {
    const std::string onde =
        l.temRecurso(kEcfPelaSerieEData)
            ? " WHERE EXISTS (SELECT 1 FROM c"
              "                WHERE c.serie = p.serie_nota"
              "                  AND EXISTS (SELECT 1 FROM norda_fis.reducao_z z"
              "                               WHERE z.codigo_empresa IN (" + SqlEscopo() + ")"
              "                                 AND z.data >= CAST(:data_inicial AS timestamp)"
              "                                 AND z.data < CAST(:data_final AS timestamp) + interval '1 day'"
              "                                 AND CAST(z.data AS date) = CAST(c.data_emissao AS date)))"
              " ORDER BY p.id_pdv"
            : std::string();
    return "WITH c AS (" + cuponsDoPeriodo() + R"()
SELECT 'C400' AS reg, coalesce(md.codigo, '2D') AS cod_mod, p.modelo_ecf AS ecf_mod, p.numero_serie AS ecf_fab,
       p.codigo_pdv AS ecf_cx, p.id_pdv AS sequencial_pdv
  FROM norda_fin.pdv p
  LEFT JOIN norda_fis.modelo_documento_efd md ON md.id_modelo_documento_efd = p.id_modelo_documento_efd
)" + (onde.empty() ? std::string(R"( WHERE EXISTS (SELECT 1 FROM c WHERE c.sequencial_pdv = p.id_pdv)
    OR EXISTS (SELECT 1 FROM c
                WHERE c.sequencial_pdv IS NULL AND c.serie = p.serie_nota
                  AND EXISTS (SELECT 1 FROM norda_fis.reducao_z z
                               WHERE z.sequencial_pdv = p.id_pdv AND CAST(z.data AS date) = CAST(c.data_emissao AS date)))
 ORDER BY p.id_pdv
)") : onde + "\n");
}

// C405: the terminal's Z reductions of the period.
std::string SqlRegistroC405(const efd::Layout&) {
    return "SELECT 'C405' AS reg, z.data AS dt_doc, CAST(z.cro AS varchar) AS cro, CAST(z.crz AS varchar) AS crz,"
           "       CAST(z.numero_coo AS varchar) AS num_coo_fin, z.grande_total AS gt_fin, z.venda_bruta AS vl_brt,"
           "       z.id_reducao_z"
           "  FROM norda_fis.reducao_z z"
           " WHERE z.sequencial_pdv = CAST(:sequencial_pdv AS numeric)"
           "   AND z.codigo_empresa IN (" +
           SqlEscopo() +
           ")"
           "   AND z.data >= CAST(:data_inicial AS timestamp)"
           "   AND z.data < CAST(:data_final AS timestamp) + interval '1 day'"
           " ORDER BY z.data, z.numero_coo, z.id_reducao_z";
}

namespace {

// The rows of the coupons of a Z reduction (`membros`): the coupons of its day tied to its terminal
// or of the terminal's series and tied to none. With several reductions that day a coupon belongs
// to the one with the lowest COO at or above its number, or to the last one when it is above them
// all; each coupon falls under one reduction.
std::string cuponsDaReducao(const efd::Layout& l) {
    return R"(
z AS (
    SELECT r.*, p.serie_nota,
           (SELECT max(o.numero_coo) FROM norda_fis.reducao_z o
             WHERE o.sequencial_pdv = r.sequencial_pdv AND CAST(o.data AS date) = CAST(r.data AS date)
               AND o.id_reducao_z <> r.id_reducao_z AND o.numero_coo < r.numero_coo) AS coo_anterior,
           NOT EXISTS (SELECT 1 FROM norda_fis.reducao_z o
                        WHERE o.sequencial_pdv = r.sequencial_pdv AND CAST(o.data AS date) = CAST(r.data AS date)
                          AND o.id_reducao_z <> r.id_reducao_z AND o.numero_coo > r.numero_coo) AS ultima
      FROM norda_fis.reducao_z r
      JOIN norda_fin.pdv p ON p.id_pdv = r.sequencial_pdv
     WHERE r.id_reducao_z = CAST(:id_reducao_z AS numeric)
), membros AS (
    SELECT v.*
      FROM z
      JOIN pg_temp.efd_nota_saida_mes v ON v.registro_efd = 'C400'
                                        AND CAST(v.data_emissao AS date) = CAST(z.data AS date)
      LEFT JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = v.id_nota_fiscal
     WHERE v.codigo_empresa IN ()" +
           SqlEscopo() + R"()
       AND )" + std::string(l.temRecurso(kEcfPelaSerieEData)
                                    ? "v.serie = z.serie_nota"
                                    : "(ns.sequencial_pdv = z.sequencial_pdv OR (ns.sequencial_pdv IS NULL AND v.serie = z.serie_nota))") + R"(
       AND (z.coo_anterior IS NULL OR CAST(norda.so_numero(v.documento) AS numeric) > z.coo_anterior)
       AND (z.ultima OR CAST(norda.so_numero(v.documento) AS numeric) <= z.numero_coo)
))";
}

} // namespace

// C410: one line per reduction; no coupon leaves both values empty.
std::string SqlRegistroC410(const efd::Layout& l) {
    return "WITH " + cuponsDaReducao(l) + R"(
SELECT 'C410' AS reg, trunc(sum(m.valor_pis), 2) AS vl_pis, trunc(sum(m.valor_cofins), 2) AS vl_cofins
  FROM z LEFT JOIN membros m ON true
)";
}

namespace {

// NR_TOT of a totalizer with tax load: the code's second character, or (kC420NumeroPelaContagem)
// the count of the reduction's lines of its code.
std::string sqlC420(const efd::Layout& l) {
    const std::string numero = l.temRecurso(kC420NumeroPelaContagem)
                                   ? "CAST(count(*) OVER (PARTITION BY t.codigo) AS varchar)"
                                   : "substr(t.codigo, 2, 1)";
    return R"(
SELECT 'C420' AS reg, substr(t.codigo, 1, 7) AS cod_tot_par, sum(i.valor_acumulado) AS vlr_acum_tot,
       CASE WHEN t.possui_carga_tributaria <> 0 THEN )" + numero + R"( END AS nr_tot,
       CASE WHEN t.possui_carga_tributaria <> 0 THEN )" + numero + R"( || ' - ' || t.descricao END AS descr_nr_tot
  FROM norda_fis.reducao_z_item i
  JOIN norda_fis.tipo_totalizador_ecf t ON t.id_tipo_totalizador_ecf = i.id_tipo_totalizador_ecf
 WHERE i.id_reducao_z = CAST(:id_reducao_z AS numeric)
 GROUP BY t.codigo, t.possui_carga_tributaria, t.descricao
 ORDER BY t.codigo
)";
}

} // namespace

// C460: the reduction's coupons; a cancelled one keeps its number only.
std::string SqlRegistroC460(const efd::Layout& l) {
    return "WITH " + cuponsDaReducao(l) + R"(
SELECT 'C460' AS reg, trim(m.modelo) AS cod_mod, m.cod_sit, m.documento AS num_doc,
       CASE WHEN m.cod_sit <> '02' THEN m.data_emissao END AS dt_doc,
       CASE WHEN m.cod_sit <> '02' THEN m.valor_total END AS vl_doc,
       CASE WHEN m.cod_sit <> '02' THEN sum(trunc(m.valor_pis, 2)) END AS vl_pis,
       CASE WHEN m.cod_sit <> '02' THEN sum(trunc(m.valor_cofins, 2)) END AS vl_cofins,
       CAST(NULL AS varchar) AS cpf_cnpj, CAST(NULL AS varchar) AS nom_adq, m.id_nota_fiscal
  FROM membros m
 WHERE TRUE)" + semDenegadas(l, "m") + R"(
 GROUP BY m.id_nota_fiscal, m.modelo, m.cod_sit, m.documento, m.data_emissao, m.valor_total
 ORDER BY CAST(norda.so_numero(m.documento) AS numeric), m.id_nota_fiscal
)";
}

namespace {

// VL_ITEM: the line's accounting value, or (kC470ValorDoItem) its total, rounded.
std::string sqlC470(const efd::Layout& l) {
    return R"(
SELECT 'C470' AS reg, v.codigo_produto AS cod_item, trunc(v.quantidade, 3) AS qtd, '000' AS qtd_canc,
       trim(v.unidade_medida) AS unid, round()" + std::string(l.temRecurso(kC470ValorDoItem) ? "v.total_item" : "v.valor_contabil") + R"(, 2) AS vl_item, v.cst_icms, v.cfop,
       v.aliquota_icms AS aliq_icms, v.valor_pis AS vl_pis, v.valor_cofins AS vl_cofins
  FROM pg_temp.efd_nota_saida_mes v
 WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND v.id_item_nota IS NOT NULL AND v.quantidade > 0
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
 ORDER BY v.numero_item, v.id_item_nota
)";
}

// The totals of item rows `r` per tax situation, CFOP and rate (C490, C850, C890).
std::string resumo(const std::string& codigo, const std::string& comeco) {
    return comeco + R"(
SELECT ')" + codigo + R"(' AS reg, r.cst_icms, r.cfop, coalesce(r.aliquota_icms, 0) AS aliq_icms,
       sum(round(r.valor_contabil, 2)) AS vl_opr, sum(r.base_calculo_icms) AS vl_bc_icms, sum(r.valor_icms) AS vl_icms,
       CAST(NULL AS varchar) AS cod_obs
  FROM r
 WHERE r.id_item_nota IS NOT NULL AND r.cod_sit NOT IN ('02', '03', '04', '05')
 GROUP BY r.cst_icms, r.cfop, coalesce(r.aliquota_icms, 0)
 ORDER BY r.cst_icms, r.cfop, coalesce(r.aliquota_icms, 0)
)";
}

// ---------------------------------------------------------------------------------------------
// Utility bills (C500 to C590)

// The bills C500 writes, over the view rows `v` joined to their company `e`.
std::string documentosC500(const efd::Layout& l) {
    return "v.codigo_empresa IN (" + SqlEscopo() + R"()
   AND v.registro_efd = 'C500' AND v.valor_total > 0)" + semDenegadas(l, "v") + R"(
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       >= CAST(:data_inicial AS timestamp)
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       < CAST(:data_final AS timestamp) + interval '1 day'
   AND )" + std::string(l.temRecurso(kC500SaidasPorModelo)
                               ? "NOT (v.tipo_documento = 1 AND trim(v.modelo) IN ('06', '28', '29') AND coalesce(e.perfil_efd, 'B') <> 'A')"
                               : "NOT (v.tipo_documento = 1 AND coalesce(e.perfil_efd, 'B') = 'B')");
}

// The order of the C500 lines over rows `a` of the view or of its grouping per bill; C510 and C590
// read for the month follow it.
std::string ordemC500(const std::string& a) {
    return a + ".data_emissao, trim(" + a + ".modelo), " + a + ".serie, " + a + ".documento, " + a + ".id_nota_fiscal";
}

} // namespace

// C500: electricity, water and gas bills with a total; the company's own bills of 06, 28 and 29
// only for profile A. Incoming bills count from the later of entry and issue. A cancelled bill is
// written up to its date, without its connection and voltage group either.
std::string SqlRegistroC500(const efd::Layout& l) {
    return R"(
WITH n AS (
SELECT v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, trim(v.modelo) AS cod_mod,
       v.serie, v.documento, v.data_emissao, v.data_saida_entrada, v.valor_total, v.observacoes, v.tipo_ligacao,
       v.cod_grupo_tensao, v.chave_acesso, v.codigo_municipio,
       v.cod_sit IN ('02', '03') AS cancelada,
       sum(v.valor_desconto) AS vl_desc, sum(v.despesas_acessorias) AS vl_da, sum(v.base_calculo_icms) AS vl_bc_icms,
       sum(v.valor_icms) AS vl_icms, sum(v.valor_pis) AS vl_pis, sum(v.valor_cofins) AS vl_cofins
  FROM pg_temp.efd_nota_item_mes v
  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
 WHERE )" + documentosC500(l) + R"(
 GROUP BY v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, v.serie, v.documento,
          v.data_emissao, v.data_saida_entrada, v.valor_total, v.observacoes, v.tipo_ligacao, v.cod_grupo_tensao,
          v.chave_acesso, v.codigo_municipio
)
SELECT 'C500' AS reg, CAST(n.tipo_documento AS varchar) AS ind_oper, CAST(n.emitente AS varchar) AS ind_emit,
       CASE WHEN NOT n.cancelada THEN n.cod_part END AS cod_part, n.cod_mod, n.cod_sit,
       substr(n.serie, 1, 3) AS ser, CAST(NULL AS varchar) AS sub, CAST(NULL AS varchar) AS cod_cons,
       substr(n.documento, 1, 9) AS num_doc, n.data_emissao AS dt_doc,
       CASE WHEN NOT n.cancelada THEN greatest(n.data_saida_entrada, n.data_emissao) END AS dt_e_s,
       CASE WHEN NOT n.cancelada THEN n.valor_total END AS vl_doc,
       CASE WHEN NOT n.cancelada THEN n.vl_desc END AS vl_desc,
       CASE WHEN NOT n.cancelada THEN n.valor_total END AS vl_forn,
       CASE WHEN NOT n.cancelada THEN '0' END AS vl_serv_nt,
       CASE WHEN NOT n.cancelada THEN '0' END AS vl_terc,
       CASE WHEN NOT n.cancelada THEN n.vl_da END AS vl_da,
       CASE WHEN NOT n.cancelada THEN n.vl_bc_icms END AS vl_bc_icms,
       CASE WHEN NOT n.cancelada THEN n.vl_icms END AS vl_icms,
       CASE WHEN NOT n.cancelada THEN '0' END AS vl_bc_icms_st,
       CASE WHEN NOT n.cancelada THEN '0' END AS vl_icms_st,
       CASE WHEN NOT n.cancelada AND nullif(trim(n.observacoes), '') IS NOT NULL
            THEN )" COD_INF("n.id_nota_fiscal") R"( END AS cod_inf,
       CASE WHEN NOT n.cancelada THEN n.vl_pis END AS vl_pis,
       CASE WHEN NOT n.cancelada THEN n.vl_cofins END AS vl_cofins,
       CASE WHEN NOT n.cancelada AND n.tipo_ligacao > 0 THEN CAST(n.tipo_ligacao AS varchar) END AS tp_ligacao,
       CASE WHEN NOT n.cancelada AND n.tipo_ligacao > 0 THEN lpad(n.cod_grupo_tensao, 2, '0') END AS cod_grupo_tensao,
       CASE WHEN n.cod_mod = '66' THEN n.chave_acesso END AS chv_doce,
       CASE WHEN n.cod_mod = '66' THEN '1' END AS fin_doce,
       CAST(NULL AS varchar) AS chv_doce_ref,
       CASE WHEN n.tipo_documento = 1 THEN '1' END AS ind_dest,
       CASE WHEN n.tipo_documento = 1 THEN n.codigo_municipio END AS cod_mun_dest,
       CAST(NULL AS varchar) AS cod_cta, CAST(NULL AS varchar) AS cod_mod_doc_ref,
       CAST(NULL AS varchar) AS hash_doc_ref, CAST(NULL AS varchar) AS ser_doc_ref,
       CAST(NULL AS varchar) AS num_doc_ref, CAST(NULL AS varchar) AS mes_doc_ref,
       CAST(NULL AS varchar) AS energ_injet, CAST(NULL AS varchar) AS outras_ded,
       n.id_nota_fiscal
  FROM n
 ORDER BY )" + ordemC500("n") + R"(
)";
}

namespace {

// How C510 and C590, read for the month, pick the rows `v` of their bills: every bill C500 writes,
// in C500's order (`ordem`), grouped per bill (`colunas`), each row ending with the bill's id
// (`chave`).
struct ContaC500 {
    const efd::Layout& l;
    std::string de() const {
        return "pg_temp.efd_nota_item_mes v JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa";
    }
    std::string onde() const { return documentosC500(l); }
    std::string colunas() const { return "v.id_nota_fiscal, v.data_emissao, v.modelo, v.serie, v.documento, "; }
    std::string ordem() const { return ordemC500("v") + ", "; }
    std::string chave() const { return ", v.id_nota_fiscal"; }
};

} // namespace

// C510: the items of a bill the company issued, with their item classification, numbered per bill.
std::string SqlRegistroC510(const efd::Layout& l) {
    const ContaC500 conta{l};
    return R"(
SELECT 'C510' AS reg,
       )" + numeroDoItem() + R"( AS num_item,
       coalesce(v.codigo_produto, 'M' || CAST(v.codigo_material AS varchar)) AS cod_item,
       coalesce(cp.codigo, cm.codigo) AS cod_class, trunc(v.quantidade, 3) AS qtd, trim(v.unidade_medida) AS unid,
       round(v.total_item, 2) AS vl_item, v.valor_desconto AS vl_desc, v.cst_icms, v.cfop,
       v.base_calculo_icms AS vl_bc_icms, v.aliquota_icms AS aliq_icms, v.valor_icms AS vl_icms,
       v.base_calculo_icms_st AS vl_bc_icms_st, v.aliquota_icms_st AS aliq_st, v.valor_icms_st AS vl_icms_st,
       '0' AS ind_rec, CAST(v.id_entidade AS varchar) AS cod_part, v.valor_pis AS vl_pis, v.valor_cofins AS vl_cofins,
       CAST(NULL AS varchar) AS cod_cta)" + conta.chave() + R"(
  FROM )" + conta.de() + R"(
  LEFT JOIN norda_ven.produto p ON p.codigo_produto = v.codigo_produto
  LEFT JOIN norda_mat.material mp ON mp.codigo_material = p.codigo_material
  LEFT JOIN norda_fis.classificacao_item_nfe cp ON cp.id_classificacao_item_nfe = mp.id_classificacao_item_nfe
  LEFT JOIN norda_mat.material mm ON mm.codigo_material = v.codigo_material
  LEFT JOIN norda_fis.classificacao_item_nfe cm ON cm.id_classificacao_item_nfe = mm.id_classificacao_item_nfe
 WHERE )" + conta.onde() + R"( AND v.id_item_nota IS NOT NULL AND v.geraregistroitem = 1
 ORDER BY )" + conta.ordem() + R"(v.numero_item, v.id_item_nota
)";
}

// C590: the bill's rows per tax situation, CFOP and rate.
std::string SqlRegistroC590(const efd::Layout& l) {
    const ContaC500 conta{l};
    return R"(
SELECT 'C590' AS reg, v.cst_icms, v.cfop, trunc(coalesce(v.aliquota_icms, 0), 2) AS aliq_icms,
       sum(round(v.total_item, 2)) AS vl_opr, sum(v.base_calculo_icms) AS vl_bc_icms, sum(v.valor_icms) AS vl_icms,
       sum(v.base_calculo_icms_st) AS vl_bc_icms_st, sum(v.valor_icms_st) AS vl_icms_st,
       sum(coalesce(v.valor_reducao_base_calculo, 0)) AS vl_red_bc, CAST(NULL AS varchar) AS cod_obs)" +
           conta.chave() + R"(
  FROM )" + conta.de() + R"(
 WHERE )" + conta.onde() + R"( AND v.id_item_nota IS NOT NULL
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
 GROUP BY )" + conta.colunas() + R"(v.cst_icms, v.cfop, trunc(coalesce(v.aliquota_icms, 0), 2)
 ORDER BY )" + conta.ordem() + R"(v.cst_icms, v.cfop, trunc(coalesce(v.aliquota_icms, 0), 2)
)";
}

namespace {

// ---------------------------------------------------------------------------------------------
// CF-e (C800 to C895)

// The group's outgoing CF-e of the period of companies of the given profiles, with the SAT
// equipment of their coupon's terminal.
std::string cfeDoPeriodo(const std::string& perfis) {
    return "SELECT v.*, p.sat_numero_serie_equipamento AS nr_sat"
           "  FROM pg_temp.efd_nota_saida_mes v"
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"
           "  LEFT JOIN norda_pdv.cupom cu ON cu.id_nota_fiscal = v.id_nota_fiscal"
           "  LEFT JOIN norda_fin.pdv p ON p.id_pdv = cu.sequencial_pdv"
           " WHERE " +
           documentosDoPeriodo("C800") + " AND e.perfil_efd IN (" + perfis + ")";
}

} // namespace

// C800: one line per CF-e of a profile A company; a cancelled, denied, voided or special-regime
// one (02 to 05, 08) has no values, and one the authority annulled (kC800AnuladoSemValores) neither
// date nor values. A cancelled one (02 to 05) fills the identifying fields alone, as the layout asks
// of a cancelled CF-e: no date, and no "0" in VL_PIS_ST and VL_COFINS_ST either.
std::string SqlRegistroC800(const efd::Layout& l) {
    const std::string vivo = l.temRecurso(kC800AnuladoSemValores) ? "n.situacao_nfe <> 'C'" : "TRUE";
    const std::string valido = vivo + " AND n.cod_sit NOT IN ('02', '03', '04', '05')";
    const std::string comValores = vivo + " AND n.cod_sit NOT IN ('02', '03', '04', '05', '08')";
    return "WITH n AS (SELECT d.id_nota_fiscal, trim(d.modelo) AS cod_mod, d.cod_sit, d.situacao_nfe, d.documento,"
           "       d.data_emissao, d.valor_total, d.emitente, d.chave_acesso, d.nr_sat,"
           "       sum(d.valor_pis) AS vl_pis, sum(d.valor_cofins) AS vl_cofins, sum(d.valor_desconto) AS vl_desc,"
           "       sum(d.total_item) AS vl_merc, sum(d.despesas_acessorias) AS vl_out_da, sum(d.valor_icms) AS vl_icms"
           "  FROM (" +
           cfeDoPeriodo("'A'") + R"() d
 WHERE TRUE)" + semDenegadas(l, "d") + R"(
 GROUP BY d.id_nota_fiscal, d.modelo, d.cod_sit, d.situacao_nfe, d.documento, d.data_emissao, d.valor_total,
          d.emitente, d.chave_acesso, d.nr_sat)
SELECT 'C800' AS reg, n.cod_mod, n.cod_sit, substr(n.documento, 1, 9) AS num_cfe,
       CASE WHEN )" + valido + R"( THEN n.data_emissao END AS dt_doc,
       CASE WHEN )" + comValores + R"( THEN n.valor_total END AS vl_cfe,
       CASE WHEN )" + comValores + R"( AND n.cod_mod <> '65' THEN n.vl_pis END AS vl_pis,
       CASE WHEN )" + comValores + R"( AND n.cod_mod <> '65' THEN n.vl_cofins END AS vl_cofins,
       CAST(NULL AS varchar) AS cnpj_cpf, n.nr_sat,
       CASE WHEN n.cod_mod NOT IN ('01', '1B', '04')
                 AND (CAST(:data_inicial AS timestamp) >= TIMESTAMP '2012-04-01' OR n.emitente = 0)
            THEN n.chave_acesso END AS chv_cfe,
       CASE WHEN )" + comValores + R"( THEN n.vl_desc END AS vl_desc,
       CASE WHEN )" + comValores + R"( THEN n.vl_merc END AS vl_merc,
       CASE WHEN )" + comValores + R"( THEN n.vl_out_da END AS vl_out_da,
       CASE WHEN )" + comValores + R"( THEN n.vl_icms END AS vl_icms,
       CASE WHEN )" + valido + R"( THEN '0' END AS vl_pis_st,
       CASE WHEN )" + valido + R"( THEN '0' END AS vl_cofins_st,
       n.id_nota_fiscal
  FROM n
 ORDER BY n.data_emissao, n.cod_mod, n.documento, n.id_nota_fiscal
)";
}

namespace {

// A book observation's line of the CF-e groups (C855, C895) over rows `o` of ids and texts.
std::string linhaObservacao(const std::string& codigo, const std::string& o) {
    return "SELECT '" + codigo + "' AS reg, " COD_INF("o.id_observacao_livro") " AS cod_obs,"
           " substr(translate(o.descricao, E'\\r\\n', '  '), 1, 247) AS txt_compl, '#FIM#' AS fim"
           "  FROM (" + o + ") o ORDER BY o.id_observacao_livro";
}

} // namespace

// C860: the CF-e of profile B and C companies per model, SAT equipment, day and company, from the
// lowest to the highest number (compared as numbers).
std::string SqlRegistroC860(const efd::Layout&) {
    return "SELECT 'C860' AS reg, trim(d.modelo) AS cod_mod, d.nr_sat,"
           "       CASE WHEN bool_or(d.cod_sit NOT IN ('02', '03', '04', '05')) THEN CAST(d.data_emissao AS date) END AS dt_doc,"
           "       substr((array_agg(d.documento ORDER BY CAST(norda.so_numero(d.documento) AS numeric)))[1], 1, 9) AS doc_ini,"
           "       substr((array_agg(d.documento ORDER BY CAST(norda.so_numero(d.documento) AS numeric) DESC))[1], 1, 9)"
           "         AS doc_fim,"
           "       CAST(CAST(d.data_emissao AS date) AS timestamp) AS data_emissao, d.codigo_empresa"
           "  FROM (" +
           cfeDoPeriodo("'B', 'C'") +
           ") d"
           " GROUP BY trim(d.modelo), d.nr_sat, CAST(d.data_emissao AS date), d.codigo_empresa"
           " ORDER BY CAST(d.data_emissao AS date), trim(d.modelo), d.nr_sat, d.codigo_empresa";
}

namespace {

// The CF-e of a C860 line's day in its company's group.
std::string cfeDoDia(const std::string& alemDisso) {
    return "SELECT v.* FROM pg_temp.efd_nota_saida_mes v"
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"
           " WHERE v.registro_efd = 'C800' AND e.perfil_efd IN ('B', 'C')"
           "   AND CAST(v.data_emissao AS date) = CAST(CAST(:DATA_EMISSAO AS timestamp) AS date)"
           "   AND v.codigo_empresa IN (" +
           SqlEscopo() + ") " + alemDisso;
}

const char* const kObservacoesC855 =
    "SELECT DISTINCT ol.id_observacao_livro, ol.descricao"
    "  FROM pg_temp.efd_nota_item_mes v"
    "  JOIN norda_fis.observacao_livro ol ON ol.id_nota_fiscal = v.id_nota_fiscal"
    " WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND v.cod_sit NOT IN ('02', '03', '04', '05')"
    "   AND NOT (v.tipo_documento = 1 AND v.modelo = '65') AND nullif(trim(ol.descricao), '') IS NOT NULL";

std::string modelo(efd::Execucao& e) {
    const db::Variant v = e.Coluna("Q_RegistroC100", "COD_MOD");
    return v.isNull() ? std::string() : v.toString();
}

efd::Condicao modeloUmDe(std::initializer_list<const char*> modelos) {
    std::vector<std::string> lista(modelos.begin(), modelos.end());
    return [lista](efd::Execucao& e) {
        const std::string m = modelo(e);
        return std::find(lista.begin(), lista.end(), m) != lista.end();
    };
}

// A record written under each document of `pai` (C100, C500), read for the month and keyed by the
// document.
Registro doMesSob(const std::string& pai, const std::string& codigo, const std::string& sql, Campos campos,
                  Laco laco = Laco::CadaLinha, efd::Condicao condicao = {}) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, sql, std::move(campos), laco);
    r.parametros = {{"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    r.doMes = efd::LeituraDoMes{pai, {{"ID_NOTA_FISCAL", efd::coluna(pai, "ID_NOTA_FISCAL")}}};
    r.condicao = std::move(condicao);
    return r;
}
// A record written under each note.
Registro filho(const std::string& codigo, const std::string& sql, Campos campos, Laco laco = Laco::CadaLinha,
               efd::Condicao condicao = {}) {
    return doMesSob("Q_RegistroC100", codigo, sql, std::move(campos), laco, std::move(condicao));
}

// A flag column of the current C100 row.
efd::Condicao sinal(std::string coluna) {
    return [coluna = std::move(coluna)](efd::Execucao& e) { return e.Coluna("Q_RegistroC100", coluna).toBool(); };
}

constexpr const char* kUltimaNotaC197 = "ultimaNotaC197";

} // namespace

efd::Campos CamposC170(const efd::Layout& l) {
    const auto r = l.temRecurso(kC170Arredonda) ? kArredonda : text::Rounding::Truncate;
    const auto d2 = F::decimal(2, r);
    const auto d4 = F::decimal(4, r);
    const auto m = F::money();
    return Campos::formatados({F::text(), F::plain(), F::text(), F::text(), F::decimal(5), F::text(), m,  d2,
                               F::text(), F::text(),  F::plain(), F::plain(), d2,          d2,        d2, d2,
                               d2,        d2,         F::text(), F::text(),  F::text(),    d2,        d2, d2,
                               F::text(), d2,         d4,        F::plain(), F::plain(),   d2,
                               F::text(), d2,         d4,        F::plain(), F::plain(),   d2,
                               F::text(), F::text()});
}

void DeclaraBlocoC(efd::Layout& l) {
    const auto periodo = std::vector<efd::Parametro>{
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    const auto d2 = F::decimal(2, kArredonda);

    Registro c001 = Registro::de("C001", "Q_RegistroC001",
                                 "SELECT 'C001' AS reg,"
                                 " CASE WHEN CAST(:tem_movimento AS integer) = 1 THEN '0' ELSE '1' END AS ind_mov",
                                 Campos::texto(2), Laco::LinhaSemTeste);
    c001.parametros = {{"tem_movimento", efd::indicador([](efd::Execucao& e) {
                            for (const char* fonte : {"Q_RegistroC100", "Q_RegistroC400", "Q_RegistroC500",
                                                      "Q_RegistroC800", "Q_RegistroC860"})
                                if (e.layout().tem(fonte) && e.TemLinhas(fonte)) return true;
                            return false;
                        })}};
    l.com(c001);

    const auto m = F::money();
    Registro c100 = Registro::de("C100", "Q_RegistroC100", SqlRegistroC100(l),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::text(),
                                                     F::text(), F::text(), F::text(), F::date(), F::date(), m,
                                                     F::text(), m, m, m, F::text(), m, m, m, m, m, m,
                                                     m, m, m, m, m, m}));
    c100.parametros = periodo;
    c100.filhos = {"Q_RegistroC101", "Q_RegistroC110", "Q_RegistroC120", "Q_RegistroC130", "Q_RegistroC140",
                   "Q_RegistroC160", "Q_RegistroC170", "Q_RegistroC190", "Q_RegistroC195"};
    l.com(c100);

    // A note of another state than the company's (a note without a state is of the company's).
    Registro c101 = filho("C101", SqlRegistroC101(l), Campos::formatados({F::text(), m, m, m}), Laco::CadaLinha,
                          [](efd::Execucao& e) {
                              const db::Variant uf = e.Coluna("Q_RegistroC100", "UF");
                              const std::string daEmpresa = e.Coluna("Q_Registro0000", "UF").toString();
                              return (uf.isNull() ? daEmpresa : uf.toString()) != daEmpresa;
                          });
    c101.parametros.push_back({"uf_empresa", efd::coluna("Q_Registro0000", "UF")});
    l.com(c101);
    // C110 and C113 are read in block 0's participants pre-pass as in the block.
    Registro c110 = filho("C110", SqlRegistroC110(l), Campos::texto(3), Laco::CadaLinha, [](efd::Execucao& e) {
        const db::Variant obs = e.Coluna("Q_RegistroC100", "OBSERVACOES");
        return !obs.isNull() && !obs.toString().empty();
    });
    c110.filhos = {"Q_RegistroC113", "Q_RegistroC114", "Q_RegistroC115", "Q_RegistroC116"};
    l.com(c110);
    Registro c113 = filho("C113", SqlRegistroC113(l), Campos::ateFim());
    l.com(c113);
    l.com(filho("C114", SqlRegistroC114(l),
                Campos::formatados({F::text(), F::text(), F::text(21), F::text(3), F::text(6), F::date()})));
    l.com(filho("C115", SqlRegistroC115(l),
                Campos::formatados({F::text(), F::text(), F::digits(14), F::text(14), F::digits(11), F::plain(),
                                    F::digits(14), F::text(14), F::digits(11), F::plain()})));
    l.com(filho("C116", SqlRegistroC116(l),
                Campos::formatados({F::text(), F::text(), F::text(9), F::text(), F::text(6), F::date()})));
    Registro c120 = filho("C120", SqlRegistroC120(l), Campos::formatados({F::text(), F::text(), F::text(), m, m, F::text()}),
                          Laco::CadaLinha, modeloUmDe({"01"}));
    l.com(c120);
    // C130 and C195 are looked up only for notes that have tax rows or book observations: most notes
    // have neither, and a lookup per note is what a month of many notes spends its time on.
    Registro c130 = filho("C130", SqlRegistroC130(l),
                Campos::formatados({F::text(), m, m, m, m, m, m, m}),
                Laco::PrimeiraLinha, sinal("TEM_TRIBUTACAO_SAIDA"));
    l.com(c130);
    // The instalments follow the first title, bound to it; without a title there are none.
    Registro c140 = filho("C140", SqlRegistroC140(l),
                          Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::plain(), m}),
                          Laco::PrimeiraLinha, modeloUmDe({"01"}));
    c140.filhos = {"Q_RegistroC141"};
    l.com(c140);
    Registro c141 = filho("C141", SqlRegistroC141(l), Campos::formatados({F::text(), F::plain(), F::date(), m}));
    l.com(c141);
    Registro c160 = filho("C160", SqlRegistroC160(l),
                          Campos::formatados({F::text(), F::text(), F::text(), F::plain(), m, m, F::text()}),
                          Laco::PrimeiraLinha, modeloUmDe({"01", "04"}));
    l.com(c160);

    Registro c170 = filho("C170", SqlRegistroC170(l), CamposC170(l));
    c170.condicao = [itens = modeloUmDe({"01", "1B", "04", "55"})](efd::Execucao& e) {
        return itens(e) &&
               e.Coluna("Q_RegistroC100", "GERAREGISTROITEM").toInt() == 1;
    };
    c170.filhos = {"Q_RegistroC172"};
    l.com(c170);
    Registro c172 = filho("C172", SqlRegistroC172(l), Campos::formatados({F::text(), m, m, m}), Laco::PrimeiraLinha);
    c172.doMes->chave = {{"ID_ITEM_NOTA", efd::coluna("Q_RegistroC170", "ID_ITEM_NOTA")}};
    c172.condicao = modeloUmDe({"01"});
    l.com(c172);

    // Every note's rows are C190 lines (their models are all C190's).
    Registro c190 = filho("C190", SqlRegistroC190(l),
                                 Campos::formatados({F::text(), F::text(), F::plain(), d2, d2, m, m, m, m, d2, m,
                                                     F::text()}));
    c190.condicao = modeloUmDe({"01", "1B", "04", "55", "65"});
    c190.filhos = {"Q_RegistroC191"};
    l.com(c190);
    // One line under the group whose rows carry the poverty fund.
    Registro c191 = filho("C191", SqlRegistroC191(l), Campos::formatados({F::text(), m, m, m}), Laco::LinhaSeHouver,
                          [](efd::Execucao& e) {
                              return e.Coluna("Q_RegistroC100", "TOTAL_FUNDO_COMBATE_POBREZA").toDouble() > 0;
                          });
    for (const char* c : {"cst_icms", "cfop", "aliq_icms"})
        c191.doMes->chave.push_back({c, efd::coluna("Q_RegistroC190", c)});
    l.com(c191);

    // An adjustment's observation takes its own adjustments; the first plain observation of a note
    // takes the note's, a later plain one none. The last note whose own adjustments were written is
    // kept for the whole run; an adjustment's observation leaves it as it is, so a plain
    // observation sorted after one still gets the note's lines.
    // C197 is keyed by the C195 line.
    Registro c195 = filho("C195", SqlRegistroC195(l), Campos::ateFim(), Laco::CadaLinha, sinal("TEM_OBSERVACAO_LIVRO"));
    c195.depoisDaLinha = [](db::Query& q, efd::Execucao& e) {
        // A layout without C197 (2016) writes the observation alone.
        if (!e.layout().tem("Q_RegistroC197")) return;
        if (q.FieldByName("ID_OBSERVACAO_FISCAL_AJUSTE").AsVariant().toDouble() > 0) {
            e.Escreve("Q_RegistroC197");
            return;
        }
        std::int64_t& ultimaNota = e.Numero(kUltimaNotaC197);
        const auto notaAtual = static_cast<std::int64_t>(q.FieldByName("ID_NOTA_FISCAL").AsVariant().toDouble());
        if (notaAtual != ultimaNota) {
            e.Escreve("Q_RegistroC197");
            ultimaNota = notaAtual;
        }
    };
    l.com(c195);
    Registro c197 = filho("C197", SqlRegistroC197(l),
                          Campos::formatados({F::text(), F::text(), F::text(), F::text(), m, m, m, m}));
    c197.porLinhaDoPai = true;
    c197.parametros.push_back({"GERA_CREDITO_PRESUMIDO_C197", [](efd::Execucao& e) {
                                   return db::Variant(e.Coluna("Q_Registro0000", "GERA_REGISTRO_C197").toInt());
                               }});
    c197.doMes->chave = {{"ID_NOTA_FISCAL", efd::coluna("Q_RegistroC195", "ID_NOTA_FISCAL")},
                         {"ID_C195", efd::coluna("Q_RegistroC195", "ID_OBSERVACAO_LIVRO")}};
    l.com(c197);
    // A cancelled note (02, 03) stands alone: the layout admits no line under it.
    for (const std::string& fonte : c100.filhos) {
        efd::Condicao& condicao = l.registro(fonte).condicao;
        condicao = [propria = std::move(condicao)](efd::Execucao& e) {
            return !e.Coluna("Q_RegistroC100", "CANCELADA").toBool() && (!propria || propria(e));
        };
    }

    // The fiscal printers: each terminal, its Z reductions and under each reduction its totals,
    // totalizers, coupons with their items and its totals per tax situation.
    const auto d3 = F::decimal(3);
    Registro c400 = Registro::de("C400", "Q_RegistroC400", SqlRegistroC400(l),
                                 Campos::formatados({F::text(), F::text(), F::text(20), F::text(21), F::text(3)}));
    c400.parametros = periodo;
    c400.filhos = {"Q_RegistroC405"};
    l.com(c400);
    Registro c405 = Registro::de("C405", "Q_RegistroC405", SqlRegistroC405(l),
                                 Campos::formatados({F::text(), F::date(), F::text(3), F::text(6), F::text(6), m, m}));
    c405.parametros = periodo;
    c405.parametros.push_back({"sequencial_pdv", efd::coluna("Q_RegistroC400", "SEQUENCIAL_PDV")});
    c405.filhos = {"Q_RegistroC410", "Q_RegistroC420", "Q_RegistroC460", "Q_RegistroC490"};
    l.com(c405);
    const auto reducao = std::vector<efd::Parametro>{{"codigo_empresa", efd::empresa()},
                                                     {"id_reducao_z", efd::coluna("Q_RegistroC405", "ID_REDUCAO_Z")}};
    const auto resumoCampos = Campos::formatados({F::text(), F::text(), F::plain(), m, m, m, m, F::text()});
    Registro c410 = Registro::de("C410", "Q_RegistroC410", SqlRegistroC410(l), Campos::formatados({F::text(), m, m}),
                                 Laco::LinhaSemTeste);
    c410.parametros = reducao;
    l.com(c410);
    Registro c420 = Registro::de("C420", "Q_RegistroC420", sqlC420(l),
                                 Campos::formatados({F::text(), F::text(), m, F::text(), F::text()}));
    c420.parametros = {reducao[1]};
    l.com(c420);
    Registro c460 = Registro::de("C460", "Q_RegistroC460", SqlRegistroC460(l),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(6), F::date(), m, m, m,
                                                     F::text(), F::text()}));
    c460.parametros = reducao;
    c460.filhos = {"Q_RegistroC470"};
    l.com(c460);
    Registro c470 = Registro::de("C470", "Q_RegistroC470", sqlC470(l),
                                 Campos::formatados({F::text(), F::text(), d3, F::text(), F::text(), m, F::text(),
                                                     F::plain(), m, m, m}));
    c470.parametros = {{"id_nota_fiscal", efd::coluna("Q_RegistroC460", "ID_NOTA_FISCAL")}};
    l.com(c470);
    Registro c490 = Registro::de("C490", "Q_RegistroC490",
                                 SqlRegistroC490(l),
                                 resumoCampos);
    c490.parametros = reducao;
    l.com(c490);

    // Utility bills with their items and their totals per tax situation.
    Registro c500 = Registro::de(
        "C500", "Q_RegistroC500", SqlRegistroC500(l),
        Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::text(), F::text(), F::text(),
                            F::text(), F::text(), F::date(), F::date(), m,         m,         m,         m,
                            m,         m,         m,         m,         m,         m,         F::text(), m,
                            m,         F::text(), F::text(), F::text(), F::text(), F::text(), F::text(), F::plain(),
                            F::text(), F::text(), F::text(), F::text(), F::text(), F::text(), F::text(), F::text()}));
    c500.parametros = periodo;
    c500.filhos = {"Q_RegistroC510", "Q_RegistroC590"};
    l.com(c500);
    Registro c510 = doMesSob("Q_RegistroC500", "C510", SqlRegistroC510(l),
                                 Campos::formatados({F::text(), F::plain(), F::text(), F::text(), d3, F::text(), m, m,
                                                     F::text(), F::plain(), m, m, m, m, m, m, F::text(), F::text(), m,
                                                     m, F::text()}));
    l.com(c510);
    Registro c590 = doMesSob("Q_RegistroC500", "C590", SqlRegistroC590(l),
                                 Campos::formatados({F::text(), F::text(), F::plain(), m, m, m, m, m, m, d2, F::text()}));
    l.com(c590);

    // CF-e: one line each for profile A, a summary per equipment and day for profiles B and C.
    Registro c800 = Registro::de("C800", "Q_RegistroC800", SqlRegistroC800(l),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::date(), m, m, m,
                                                     F::text(), F::text(), F::text(), m, m, m, m, m, m}));
    c800.parametros = periodo;
    c800.filhos = {"Q_RegistroC850", "Q_RegistroC855"};
    l.com(c800);
    const auto cfe = std::vector<efd::Parametro>{{"id_nota_fiscal", efd::coluna("Q_RegistroC800", "ID_NOTA_FISCAL")}};
    Registro c850 = Registro::de(
        "C850", "Q_RegistroC850",
        resumo("C850", "WITH r AS (SELECT * FROM pg_temp.efd_nota_saida_mes"
                       " WHERE id_nota_fiscal = CAST(:id_nota_fiscal AS numeric))"),
        resumoCampos);
    c850.parametros = cfe;
    l.com(c850);
    Registro c855 =
        Registro::de("C855", "Q_RegistroC855", linhaObservacao("C855", kObservacoesC855), Campos::ateFim());
    c855.parametros = cfe;
    l.com(c855);
    Registro c860 = Registro::de("C860", "Q_RegistroC860", SqlRegistroC860(l),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::date(), F::text(), F::text()}));
    c860.parametros = periodo;
    c860.filhos = {"Q_RegistroC890", "Q_RegistroC895"};
    l.com(c860);
    // The CF-e of the C860 line's SAT equipment: C890 and C895 are written per equipment, as C860 is.
    const std::string doEquipamento = " AND EXISTS (SELECT 1 FROM norda_pdv.cupom cu"
                                      "  JOIN norda_fin.pdv p ON p.id_pdv = cu.sequencial_pdv"
                                      " WHERE cu.id_nota_fiscal = v.id_nota_fiscal"
                                      "   AND p.sat_numero_serie_equipamento = CAST(:nr_sat AS varchar))";
    Registro c890 = Registro::de("C890", "Q_RegistroC890", resumo("C890", "WITH r AS (" + cfeDoDia(doEquipamento) + ")"),
        resumoCampos);
    c890.parametros = {{"data_emissao", efd::coluna("Q_RegistroC860", "DATA_EMISSAO")},
                       {"codigo_empresa", efd::coluna("Q_RegistroC860", "CODIGO_EMPRESA")},
                       {"nr_sat", efd::coluna("Q_RegistroC860", "NR_SAT")}};
    l.com(c890);
    // One line per text of the day's CF-e of the model and equipment, under the text's last id.
    Registro c895 = Registro::de(
        "C895", "Q_RegistroC895",
        linhaObservacao("C895", "SELECT max(ol.id_observacao_livro) AS id_observacao_livro, ol.descricao"
                                "  FROM (" +
                                    cfeDoDia("AND trim(v.modelo) = CAST(:cod_mod AS varchar)"
                                             " AND v.cod_sit NOT IN ('02', '03', '04', '05')" + doEquipamento) +
                                    ") v"
                                    "  JOIN norda_fis.observacao_livro ol ON ol.id_nota_fiscal = v.id_nota_fiscal"
                                    " WHERE nullif(trim(ol.descricao), '') IS NOT NULL"
                                    " GROUP BY ol.descricao"),
        Campos::ateFim());
    c895.parametros = {{"data_emissao", efd::coluna("Q_RegistroC860", "DATA_EMISSAO")},
                       {"codigo_empresa", efd::coluna("Q_RegistroC860", "CODIGO_EMPRESA")},
                       {"cod_mod", efd::coluna("Q_RegistroC860", "COD_MOD")},
                       {"nr_sat", efd::coluna("Q_RegistroC860", "NR_SAT")}};
    l.com(c895);
}

// The documents C113 refers to may be of another month (a purchase given back) and their
// participants have no other line in the file, so they go into key 13 with C160's.
Passo PrePassoC160() {
    return Passo::trabalho(kPrePassoC160, [](efd::Execucao& e) {
        const efd::Condicao volumes = e.layout().registro("Q_RegistroC160").condicao;
        const efd::Condicao observacoes = e.layout().registro("Q_RegistroC110").condicao;
        const auto inclui = [&](const db::Variant& participante) {
            if (!participante.isNull() && !participante.toString().empty() && participante.toDouble() > 0)
                efd::IncluiClausulaIN(e.Banco(), 13, db::Variant(), participante);
        };
        // Read for the month, their rows are the ones C100's walk would meet, without that walk.
        if (e.LidaDoMes("Q_RegistroC160") && e.LidaDoMes("Q_RegistroC113")) {
            e.PercorreMes("Q_RegistroC160",
                          [&](db::Query& c160) { inclui(c160.FieldByName("CODIGO_PARTICIPANTE").AsVariant()); });
            e.PercorreMes("Q_RegistroC113", [&](db::Query& c113) { inclui(c113.FieldByName("COD_PART").AsVariant()); });
            return;
        }
        e.Percorre("Q_RegistroC100", [&](db::Query&) {
            if (!volumes || volumes(e))
                e.Percorre("Q_RegistroC160", [&](db::Query& c160) {
                    inclui(c160.FieldByName("CODIGO_PARTICIPANTE").AsVariant());
                });
            if (!observacoes || observacoes(e))
                e.Percorre("Q_RegistroC110", [&](db::Query&) {
                    e.Percorre("Q_RegistroC113",
                               [&](db::Query& c113) { inclui(c113.FieldByName("COD_PART").AsVariant()); });
                });
        });
    });
}

std::vector<Passo> PassosBlocoC() {
    return {Passo::registro("Q_RegistroC001"), Passo::registro("Q_RegistroC100"), Passo::registro("Q_RegistroC400"),
            Passo::registro("Q_RegistroC500"), Passo::registro("Q_RegistroC800"), Passo::registro("Q_RegistroC860")};
}

std::string SqlRegistroC420(const efd::Layout& l) {
    return sqlC420(l);
}

std::string SqlRegistroC490(const efd::Layout& l) {
    return resumo("C490", "WITH " + cuponsDaReducao(l) + ", r AS (SELECT * FROM membros)");
}

std::string SqlRegistroC470(const efd::Layout& l) {
    return sqlC470(l);
}

} // namespace efd316
