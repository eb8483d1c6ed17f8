#pragma once
// The invoice review's queries: the items of the month's outgoing and incoming notes with what the
// clerk codes per item, and their summaries by state and by CFOP.

namespace notas_sql {

// The assessed company and every company of its registration group (same trimmed CNPJ and state
// registration).
#define NOTAS_GRUPO(PARAM)                                                                                        \
    "SELECT g.codigo_empresa FROM norda_fis.empresa e JOIN norda_fis.empresa g ON TRIM(g.cgc) = TRIM(e.cgc) " \
    "AND TRIM(g.inscricao_estadual) = TRIM(e.inscricao_estadual) WHERE e.codigo_empresa = " PARAM

// The columns both item grids show, from the item view `v`; the days compare as days (the notes
// carry their time of day).
#define NOTAS_COLUNAS                                                                                              \
    "v.id_item_nota, v.id_nota_fiscal, v.sequencial_nota, v.codigo_empresa, v.documento, v.serie, v.modelo, "     \
    "v.especie, v.data_emissao, v.data_saida_entrada, v.situacao_nfe, v.cod_sit, v.numero_item, v.cfop, "          \
    "v.cst_icms, v.codigo_produto, v.codigo_material, v.descricao, v.cod_part, v.nome, v.uf, v.cod_cta_item, "    \
    "v.valor_contabil, v.base_calculo_icms, v.aliquota_icms, v.valor_icms, v.valor_icms_isentas, "                 \
    "v.valor_icms_outras, v.base_calculo_desoneracao_icms, v.aliquota_desoneracao_icms, "                          \
    "v.valor_desoneracao_icms, v.cod_ajuste_icms_desonerado, v.base_calculo_ipi, v.aliquota_ipi, v.vlr_ipi_item, " \
    "v.base_calculo_icms_st, v.aliquota_icms_st, v.valor_icms_st, v.valor_icms_diferencial, "                      \
    "v.valor_icms_inter_uf_destino, v.valor_icms_inter_uf_rem, v.valor_fcp_uf_destino, "                           \
    "v.cod_ajuste_credito_presumido, v.cod_ajuste_presumido_apuracao, v.id_historico_cred_presumido, "            \
    "h.descricao AS descricao_hist_cred_presumido, v.conferido, "                                                  \
    "0 AS selecionado, CASE WHEN COALESCE(v.conferido_icms, 0) = 0 THEN 0 ELSE 1 END AS conferido_icms, "         \
    "CASE WHEN v.optante_simples = 1 THEN 'Sim' ELSE 'Não' END AS simples_nacional, "                               \
    "COALESCE(v.base_credito_presumido, 0) AS base_credito_presumido, "                                             \
    "COALESCE(v.aliquota_credito_presumido, 0) AS aliquota_credito_presumido, "                                     \
    "COALESCE(v.valor_credito_presumido, 0) AS valor_credito_presumido, "

inline constexpr const char* Q_NotaSaidaICMS =
    "SELECT " NOTAS_COLUNAS
    "COALESCE(v.gera_estorno_debito_indevido, 0) AS gera_estorno_debito_indevido, "
    "COALESCE(v.valor_estorno_debito_indevido, 0) AS valor_estorno_debito_indevido, "
    "SUM(COALESCE(v.gera_estorno_debito_indevido, 0)) OVER () AS qtde_estorno_debito_indevido, "
    // The ledger account among the company's and its branches' accounts.
    "(SELECT MAX(c.conta) FROM norda_fis.conta_contabil c WHERE c.classificacao = v.cod_cta_item "
    "   AND (c.codigo_empresa = :CodigoEmpresa OR c.codigo_empresa IN (SELECT f.codigo_empresa "
    "        FROM norda_fis.filial f WHERE f.codigo_empresa_filial = :CodigoEmpresa))) AS conta_contabil, "
    // The note's own register, else the register of its series with a Z reduction that day.
    "(SELECT p.codigo_pdv FROM norda_fin.pdv p WHERE p.id_pdv = COALESCE(ns.sequencial_pdv, "
    "   (SELECT MAX(p2.id_pdv) FROM norda_fin.pdv p2 WHERE p2.serie_nota = v.serie AND EXISTS (SELECT 1 "
    "      FROM norda_fis.reducao_z z WHERE z.sequencial_pdv = p2.id_pdv "
    "       AND CAST(z.data AS DATE) = CAST(v.data_emissao AS DATE))))) AS ecf "
    "FROM norda_fis.v_nota_saida_icms v "
    "LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = v.id_historico_cred_presumido "
    "LEFT JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = v.id_nota_fiscal "
    "WHERE v.codigo_empresa IN (" NOTAS_GRUPO(":CodigoEmpresa") ") "
    "AND CAST(v.data_emissao AS DATE) BETWEEN CAST(:DataInicial AS DATE) AND CAST(:DataFinal AS DATE) "
    "ORDER BY v.data_emissao, v.documento, v.serie, v.numero_item";

inline constexpr const char* Q_NotaEntradaICMS =
    "WITH itens AS (SELECT " NOTAS_COLUNAS
    "SUM(v.valor_desoneracao_icms) OVER () AS qtde_valor_desoneracao_icms, "
    "SUBSTR(norda_fis.conta_contabil_item(v.sequencial_nota, v.codigo_material), 1, 100) AS conta_contabil, "
    "ie.codigo_bem_inicial, ie.id_categoria_bem, cb.descricao AS categoria_bem "
    "FROM norda_fis.v_nota_entrada_icms v "
    "LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = v.id_historico_cred_presumido "
    "LEFT JOIN norda_mat.item_entrada ie ON ie.id_item_nota = v.id_item_nota "
    "LEFT JOIN norda_fis.categoria cb ON cb.id_categoria = ie.id_categoria_bem "
    "WHERE v.codigo_empresa IN (" NOTAS_GRUPO(":CodigoEmpresa") ") "
    "AND CAST(v.data_saida_entrada AS DATE) BETWEEN CAST(:DATAINICIAL AS DATE) AND CAST(:DATAFINAL AS DATE)) "
    // Each document's DIFAL rounded to cents, summed over the documents.
    "SELECT itens.*, (SELECT COALESCE(SUM(ROUND(d.difal, 2)), 0) FROM (SELECT SUM(i2.valor_icms_diferencial) difal "
    "   FROM itens i2 GROUP BY i2.id_nota_fiscal) d) AS total_valor_difal "
    "FROM itens ORDER BY itens.data_saida_entrada, itens.documento, itens.serie, itens.numero_item";

#define NOTAS_RESUMO(GRUPO, VISAO, DATA, EXTRA)                                                                   \
    "SELECT v." GRUPO ", COALESCE(SUM(v.valor_contabil), 0) valor_total, "                                         \
    "COALESCE(SUM(v.base_calculo_icms), 0) base_calc_icms, COALESCE(SUM(v.valor_icms), 0) valor_icms, "          \
    "COALESCE(SUM(v.valor_icms_isentas), 0) valor_icms_isentas, "                                                  \
    "COALESCE(SUM(v.valor_icms_outras), 0) valor_icms_outras, COALESCE(SUM(v.vlr_ipi_item), 0) vlr_ipi_item, "   \
    "COALESCE(SUM(v.valor_icms_st), 0) valor_icms_st FROM " VISAO " v "                                          \
    "WHERE v.codigo_empresa IN (" NOTAS_GRUPO(":CODIGO_EMPRESA") ") "                                              \
    "AND CAST(v." DATA " AS DATE) BETWEEN CAST(:DATA_INICIAL AS DATE) AND CAST(:DATA_FINAL AS DATE) " EXTRA     \
    "GROUP BY v." GRUPO " ORDER BY v." GRUPO

inline constexpr const char* Q_UF_SAIDA = NOTAS_RESUMO("uf", "norda_fis.v_nota_saida_icms", "data_emissao", "");
inline constexpr const char* Q_CFOP_SAIDA =
    NOTAS_RESUMO("cfop", "norda_fis.v_nota_saida_icms", "data_emissao", "AND v.situacao_nfe NOT IN ('C', 'G') ");
inline constexpr const char* Q_UF_ENTRADA =
    NOTAS_RESUMO("uf", "norda_fis.v_nota_entrada_icms", "data_saida_entrada", "");
inline constexpr const char* Q_CFOP_ENTRADA =
    NOTAS_RESUMO("cfop", "norda_fis.v_nota_entrada_icms", "data_saida_entrada", "");

#undef NOTAS_RESUMO
#undef NOTAS_COLUNAS
#undef NOTAS_GRUPO

// The checker's stamp of an item (CONFERIDO kept as it is): the session user and the server's time
// while it is checked, none once it is not.
inline constexpr const char* ModificaConferido =
    "UPDATE norda_nfe.item_nota SET "
    "usuario_conferido = CASE WHEN conferido <> 0 THEN USER ELSE NULL END, "
    "data_conferido = CASE WHEN conferido <> 0 THEN SYSDATE ELSE NULL END "
    "WHERE id_item_nota = :OLD_ID_ITEM_NOTA";

} // namespace notas_sql
