#pragma once
// The CAT 66/2018 comparison of the month's notes: per note, CST, CFOP, rate and accounting value,
// the values the GIA declares beside those the EFD's C190/D190 carry; and the C197/D197
// adjustments stored for one of its rows.

namespace cat66_sql {

#define CAT_GRUPO                                                                                                  \
    "SELECT g.codigo_empresa FROM norda_fis.empresa e JOIN norda_fis.empresa g ON TRIM(g.cgc) = TRIM(e.cgc) "   \
    "AND TRIM(g.inscricao_estadual) = TRIM(e.inscricao_estadual) WHERE e.codigo_empresa = :CODIGO_EMPRESA"
// The key of a half's rows: CST as "000", the truncated CFOP as "0000", the rate null as 0.
#define CAT_CHAVE                                                                                                  \
    "v.codigo_empresa, v.id_nota_fiscal, v.documento, v.serie, TRIM(LPAD(TRIM(v.cst_icms), 3, '0')) AS cst_icms, " \
    "TRIM(LPAD(CAST(TRUNC(v.cfop) AS VARCHAR), 4, '0')) AS cfop, COALESCE(v.aliquota_icms, 0) AS aliquota_icms, "
#define CAT_CHAVE_GRUPO "GROUP BY 1, 2, 3, 4, 5, 6, 7 "
#define CAT_PERIODO(DATA) "CAST(v." DATA " AS DATE) BETWEEN CAST(:DATA_INICIAL AS DATE) AND CAST(:DATA_FINAL AS DATE) "
// What the GIA leaves out: returns of consigned goods (1602, 5602), 5927 outside SP, the interstate
// CFOPs of the states whose GIA code is 09, 11 or 26 (EXCECAO keeps some back), cancelled and denied
// notes. A note without a partner state (a consumer's) stays: only interstate CFOPs ask for it.
#define CAT_GIA_FILTRO(EXCECAO)                                                                                   \
    "v.codigo_empresa IN (" CAT_GRUPO ") AND v.cfop IS NOT NULL AND v.situacao_nfe NOT IN ('C', 'G') "          \
    "AND v.cfop NOT IN (1602, 5602) AND (v.cfop <> 5927 OR v.uf_empresa = 'SP') "                                \
    "AND (NOT ((v.cfop BETWEEN 2001 AND 2999) OR (v.cfop BETWEEN 6001 AND 6999)) "                               \
    "     OR es.codigo_uf_gia NOT IN ('09', '11', '26') " EXCECAO ") "
// The C190/D190 half: the notes in force, by entry or exit date.
#define CAT_C190_FILTRO                                                                                           \
    "WHERE v.codigo_empresa IN (" CAT_GRUPO ") AND v.cfop IS NOT NULL "                                          \
    "AND v.cod_sit NOT IN ('02', '03', '04', '05') AND " CAT_PERIODO("data_saida_entrada")

// Both halves folded: the rows of one note, CST, CFOP, rate and accounting value become one (two
// halves whose accounting values differ stay two rows), with the count of the adjustments stored for
// the note, CFOP and CST, and over every row whether any exists.
#define CAT_COMPARACAO(SOMAS, METADES)                                                                            \
    "SELECT c.*, SUM(c.portaria_cat) OVER () AS exite_c197_d197, "                                                 \
    "CASE WHEN COALESCE(c.portaria_cat, 0) = 0 THEN 'Não' ELSE 'Sim' END AS divergencia_portaria_cat FROM ("     \
    "SELECT x.codigo_empresa, x.id_nota_fiscal, x.documento, x.serie, x.cst_icms, x.cfop, x.aliquota_icms, "      \
    "x.valor_contabil, " SOMAS                                                                                    \
    "(SELECT COUNT(*) FROM norda_nfe.nota_fiscal_ajuste a WHERE a.id_nota_fiscal = x.id_nota_fiscal "           \
    "   AND a.cfop = CAST(x.cfop AS NUMERIC) AND a.cst = x.cst_icms) AS portaria_cat "                            \
    "FROM (" METADES ") x "                                                                                        \
    "GROUP BY x.codigo_empresa, x.id_nota_fiscal, x.documento, x.serie, x.cst_icms, x.cfop, x.aliquota_icms, "   \
    "x.valor_contabil) c ORDER BY c.codigo_empresa, c.cst_icms, c.cfop, c.id_nota_fiscal"

inline constexpr const char* Qr_DebitoPortariaCAT = CAT_COMPARACAO(
    "SUM(x.base_calculo_gia) AS base_calculo_gia, SUM(x.valor_icms_gia) AS valor_icms_gia, "
    "SUM(x.valor_icms_isentas_gia) AS valor_icms_isentas_gia, SUM(x.outras_gia) AS outras_gia, "
    "SUM(x.valor_ipi_outros_gia) AS valor_ipi_outros_gia, SUM(x.imp_ret_substituto_st_gia) AS imp_ret_substituto_st_gia, "
    "SUM(x.base_calculo_icms) AS base_calculo_icms, SUM(x.valor_icms) AS valor_icms, "
    "SUM(x.base_calculo_icms_st) AS base_calculo_icms_st, SUM(x.valor_icms_st) AS valor_icms_st, "
    "SUM(x.vlr_ipi_item) AS vlr_ipi_item, SUM(x.valor_reducao) AS valor_reducao, "
    "MAX(x.data_saida_entrada) AS data_saida_entrada, ",
    "SELECT " CAT_CHAVE "SUM(v.valor_contabil) AS valor_contabil, SUM(v.base_calculo_icms) AS base_calculo_gia, "
    "SUM(v.valor_icms) AS valor_icms_gia, SUM(v.valor_icms_isentas) AS valor_icms_isentas_gia, "
    "SUM(v.valor_icms_outras) AS outras_gia, SUM(v.vlr_ipi_item) AS valor_ipi_outros_gia, "
    "SUM(v.valor_icms_st) AS imp_ret_substituto_st_gia, 0 AS base_calculo_icms, 0 AS valor_icms, "
    "0 AS base_calculo_icms_st, 0 AS valor_icms_st, 0 AS vlr_ipi_item, 0 AS valor_reducao, "
    "MAX(v.data_saida_entrada) AS data_saida_entrada "
    "FROM norda_fis.v_nota_saida_icms v LEFT JOIN norda_mat.estado es ON es.uf = v.uf "
    "WHERE " CAT_PERIODO("data_emissao") "AND " CAT_GIA_FILTRO("")
    "AND v.isenta_valor_contabil <> 1 AND v.valor_contabil + v.base_calculo_icms + v.valor_icms + "
    "v.valor_icms_isentas + v.valor_icms_outras + v.valor_icms_st <> 0 " CAT_CHAVE_GRUPO
    "UNION ALL "
    "SELECT " CAT_CHAVE "SUM(v.valor_contabil), 0, 0, 0, 0, 0, 0, SUM(v.base_calculo_icms), SUM(v.valor_icms), "
    "SUM(v.base_calculo_icms_st), SUM(v.valor_icms_st), SUM(v.vlr_ipi_item), SUM(v.valor_reducao_base_calculo), "
    "MAX(v.data_saida_entrada) "
    "FROM norda_fis.v_nota_saida_icms v " CAT_C190_FILTRO CAT_CHAVE_GRUPO);

inline constexpr const char* Qr_CreditoPortariaCAT = CAT_COMPARACAO(
    "SUM(x.base_calculo_gia) AS base_calculo_gia, SUM(x.valor_icms_gia) AS valor_icms_gia, "
    "SUM(x.valor_icms_isentas_gia) AS valor_icms_isentas_gia, SUM(x.outras_gia) AS outras_gia, "
    "SUM(x.imp_ret_substituto_st_gia) AS imp_ret_substituto_st_gia, "
    "SUM(x.valor_icms_st_substituido_gia) AS valor_icms_st_substituido_gia, "
    "SUM(x.valor_ipi_outras_gia) AS valor_ipi_outras_gia, "
    "SUM(x.base_calculo_icms) AS base_calculo_icms, SUM(x.valor_icms) AS valor_icms, "
    "SUM(x.base_calculo_icms_st) AS base_calculo_icms_st, SUM(x.valor_icms_st) AS valor_icms_st, "
    "SUM(x.vlr_ipi_item) AS vlr_ipi_item, SUM(x.valor_reducao_base_calculo) AS valor_reducao_base_calculo, "
    "SUM(x.base_calculo_desoneracao_icms) AS base_calculo_desoneracao_icms, "
    "SUM(x.valor_desoneracao) AS valor_desoneracao, ",
    // The item view has no GIA columns of its own: they come from the item line.
    "SELECT " CAT_CHAVE "SUM(v.valor_contabil) AS valor_contabil, SUM(v.base_calculo_icms) AS base_calculo_gia, "
    "SUM(v.valor_icms) AS valor_icms_gia, SUM(v.valor_icms_isentas) AS valor_icms_isentas_gia, "
    "SUM(gi.valor_icms_outras_gia) - SUM(gi.valor_ipi_outras_gia) AS outras_gia, "
    "SUM(v.valor_icms_st) AS imp_ret_substituto_st_gia, "
    "SUM(gi.valor_icms_st_substituido) AS valor_icms_st_substituido_gia, "
    "SUM(gi.valor_ipi_outras_gia) AS valor_ipi_outras_gia, 0 AS base_calculo_icms, 0 AS valor_icms, "
    "0 AS base_calculo_icms_st, 0 AS valor_icms_st, 0 AS vlr_ipi_item, 0 AS valor_reducao_base_calculo, "
    "0 AS base_calculo_desoneracao_icms, 0 AS valor_desoneracao "
    "FROM norda_fis.v_nota_entrada_icms v LEFT JOIN norda_mat.estado es ON es.uf = v.uf "
    "LEFT JOIN norda_nfe.item_nota gi ON gi.id_item_nota = v.id_item_nota "
    "WHERE " CAT_PERIODO("data_saida_entrada") "AND "
    CAT_GIA_FILTRO("OR (es.codigo_uf_gia = '26' AND v.especie = 'CTE' AND CAST(v.cfop AS VARCHAR) LIKE '6%')")
    CAT_CHAVE_GRUPO
    "UNION ALL "
    "SELECT " CAT_CHAVE "SUM(v.valor_contabil), 0, 0, 0, 0, 0, 0, 0, SUM(v.base_calculo_icms), SUM(v.valor_icms), "
    "SUM(v.base_calculo_icms_st), SUM(CASE WHEN v.base_calculo_icms_st <> 0 THEN v.valor_icms_st ELSE 0 END), "
    "SUM(CASE WHEN COALESCE(v.aliquota_ipi, 0) <> 0 THEN v.vlr_ipi_item ELSE 0 END), "
    "SUM(v.valor_reducao_base_calculo), SUM(v.base_calculo_desoneracao_icms), "
    "SUM(v.valor_reducao_base_calculo) + "
    "SUM(v.base_calculo_desoneracao_icms * COALESCE(v.aliquota_desoneracao_icms, 0) / 100) "
    "FROM norda_fis.v_nota_entrada_icms v " CAT_C190_FILTRO CAT_CHAVE_GRUPO);

#define CAT_AJUSTES(VISAO)                                                                                       \
    "SELECT a.id_nota_fiscal_ajuste, a.id_apuracao_icms, a.id_nota_fiscal, n.documento, n.serie, a.cfop, a.cst, " \
    "a.tipo_ajuste, a.cod_ajuste, a.decricao, a.aliquota_icms, a.base_calculo_icms, a.valor_icms, "                \
    "a.outros_valores, a.id_observacao_livro FROM norda_nfe.nota_fiscal_ajuste a "                                 \
    "JOIN " VISAO " n ON n.id_nota_fiscal = a.id_nota_fiscal "                                                      \
    "WHERE a.cfop = :CFOP AND a.cst = :CST AND a.id_nota_fiscal = :ID_NOTA_FISCAL "                                \
    "AND a.id_apuracao_icms = :ID_APURACAO_ICMS "                                                                  \
    "GROUP BY a.id_nota_fiscal_ajuste, a.id_apuracao_icms, a.id_nota_fiscal, n.documento, n.serie, a.cfop, a.cst, " \
    "a.tipo_ajuste, a.cod_ajuste, a.decricao, a.aliquota_icms, a.base_calculo_icms, a.valor_icms, "                \
    "a.outros_valores, a.id_observacao_livro"

inline constexpr const char* Qr_DebitoPortariaC197D197 = CAT_AJUSTES("norda_fis.v_nota_saida_icms");
inline constexpr const char* Qr_CreditoPortariaC197D197 = CAT_AJUSTES("norda_fis.v_nota_entrada_icms");

#undef CAT_AJUSTES
#undef CAT_COMPARACAO
#undef CAT_C190_FILTRO
#undef CAT_GIA_FILTRO
#undef CAT_PERIODO
#undef CAT_CHAVE_GRUPO
#undef CAT_CHAVE
#undef CAT_GRUPO

} // namespace cat66_sql
