#pragma once
// The queries of the "Resultado da Apuração" panels and of the run.

#include <string>

namespace resultado_sql {

// The parts the totals of a month and of a partial assessment share. The group companies share the
// trimmed CNPJ and state registration of :CODIGO_EMPRESA; documents count by day (the whole last
// day); a cancelled, denied or voided note counts 0. The IPI entries are those of the assessments of
// "apuracoes"; "icms" and "anterior" (the previous credits) are each query's own.
constexpr const char* kNotas = R"(grupo AS (
    SELECT g.codigo_empresa
      FROM norda_fis.empresa e
      JOIN norda_fis.empresa g ON trim(g.cgc) = trim(e.cgc) AND trim(g.inscricao_estadual) = trim(e.inscricao_estadual)
     WHERE e.codigo_empresa = :CODIGO_EMPRESA
), saidas AS (
    SELECT coalesce(sum(CASE WHEN s.situacao_nfe IN ('C', 'G', 'I') THEN 0 ELSE s.valor_icms END), 0) AS icms,
           coalesce(sum(CASE WHEN s.situacao_nfe IN ('C', 'G', 'I') THEN 0 ELSE s.vlr_ipi_item END), 0) AS ipi
      FROM norda_fis.v_nota_saida_icms s
     WHERE s.codigo_empresa IN (SELECT codigo_empresa FROM grupo)
       AND CAST(s.data_emissao AS date) BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
), entradas AS (
    SELECT coalesce(sum(CASE WHEN s.situacao_nfe IN ('C', 'G', 'I') THEN 0 ELSE s.valor_icms END), 0) AS icms,
           coalesce(sum(CASE WHEN s.situacao_nfe IN ('C', 'G', 'I') THEN 0 ELSE s.vlr_ipi_item END), 0) AS ipi
      FROM norda_fis.v_nota_entrada_icms s
     WHERE s.codigo_empresa IN (SELECT codigo_empresa FROM grupo)
       AND CAST(s.data_saida_entrada AS date) BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
))";
constexpr const char* kIpi = R"(ipi AS (
    SELECT coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND nvl(h.estorno, 0) = 0), 0) AS outros_debitos,
           coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1), 0) AS estornos_credito,
           coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND nvl(h.estorno, 0) = 0), 0) AS outros_creditos,
           coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1), 0) AS estornos_debito,
           coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'E' AND nvl(h.estorno, 0) = 0), 0) AS deducao
      FROM norda_fis.apuracao_ipi_item i
      JOIN norda_fis.historico_ipi h ON h.id_historico_ipi = i.id_historico_ipi
     WHERE i.id_apuracao_ipi IN (SELECT id FROM apuracoes)
))";
constexpr const char* kTotais = R"(base AS (
    SELECT s.icms AS valor_imposto_icms_debito, s.ipi AS valor_imposto_ipi_debito,
           e.icms AS valor_imposto_icms_credito, e.ipi AS valor_imposto_ipi_credito,
           i.outros_debitos AS outros_debitos_icms, i.extra_apuracao AS debitos_extra_apuracao,
           i.estornos_credito AS estornos_credito_icms, i.outros_creditos AS outros_credito_icms,
           i.estornos_debito AS estornos_debito_icms, i.deducao AS deducao_icms,
           p.outros_debitos AS outros_debitos_ipi, p.estornos_credito AS estornos_credito_ipi,
           p.outros_creditos AS outros_credito_ipi, p.estornos_debito AS estornos_debito_ipi, p.deducao AS deducao_ipi,
           a.icms AS saldo_credor_icms, a.ipi AS saldo_credor_ipi
      FROM saidas s, entradas e, icms i, ipi p, anterior a
), totais AS (
    SELECT b.*,
           b.valor_imposto_icms_debito + b.outros_debitos_icms + b.estornos_credito_icms AS total_debito_imposto_icms,
           b.valor_imposto_icms_credito + b.outros_credito_icms + b.estornos_debito_icms AS subtotal_icms,
           b.valor_imposto_icms_credito + b.outros_credito_icms + b.estornos_debito_icms + b.saldo_credor_icms
               AS total_credito_imposto_icms,
           b.valor_imposto_ipi_debito + b.outros_debitos_ipi + b.estornos_credito_ipi AS total_debito_imposto_ipi,
           b.valor_imposto_ipi_credito + b.outros_credito_ipi + b.estornos_debito_ipi AS subtotal_ipi,
           b.valor_imposto_ipi_credito + b.outros_credito_ipi + b.estornos_debito_ipi + b.saldo_credor_ipi
               AS total_credito_imposto_ipi
      FROM base b
)
SELECT t.valor_imposto_icms_debito, t.outros_debitos_icms, t.estornos_credito_icms, t.total_debito_imposto_icms,
       t.valor_imposto_icms_credito, t.outros_credito_icms, t.estornos_debito_icms, t.subtotal_icms,
       t.saldo_credor_icms, 0 AS devolucao_icms, t.total_credito_imposto_icms, t.deducao_icms,
       greatest(t.total_debito_imposto_icms - t.total_credito_imposto_icms, 0) AS saldo_devedor_icms,
       greatest(t.total_debito_imposto_icms - t.total_credito_imposto_icms - t.deducao_icms, 0) AS imposto_recolher_icms,
       greatest(-(t.total_debito_imposto_icms - t.total_credito_imposto_icms - t.deducao_icms), 0)
           AS saldocr_trans_seguinte_icms,
       t.debitos_extra_apuracao,
       t.valor_imposto_ipi_debito, t.outros_debitos_ipi, t.estornos_credito_ipi, t.total_debito_imposto_ipi,
       t.valor_imposto_ipi_credito, t.outros_credito_ipi, t.estornos_debito_ipi, t.subtotal_ipi,
       t.saldo_credor_ipi, 0 AS devolucao_ipi, t.total_credito_imposto_ipi, t.deducao_ipi,
       greatest(t.total_debito_imposto_ipi - t.total_credito_imposto_ipi, 0) AS saldo_devedor_ipi,
       greatest(t.total_debito_imposto_ipi - t.total_credito_imposto_ipi, 0) - t.deducao_ipi AS imposto_recolher_ipi,
       greatest(-(t.total_debito_imposto_ipi - t.total_credito_imposto_ipi), 0) AS saldocr_trans_seguinte_ipi
  FROM totais t)";

// The ICMS and IPI totals of the month. The assessment counts its own adjustment entries and those
// of its partials, never the copies a principal holds of its partials' entries.
inline const std::string QryResumo = std::string("WITH ") + kNotas + R"(, apuracoes AS (
    SELECT r.id_apuracao_icms_parcial AS id
      FROM norda_fis.relacionamento_apuracao_icms r
     WHERE r.id_apuracao_icms_principal = :ID_APURACAO
    UNION
    SELECT CAST(:ID_APURACAO AS numeric)
), icms AS (
    SELECT coalesce(sum(aii.valor) FILTER (WHERE nvl(aii.origem, 'M') <> 'F' AND h.tipo = 'D' AND nvl(h.estorno, 0) = 0
                                              AND nvl(h.extra_apuracao, 0) = 0), 0) AS outros_debitos,
           coalesce(sum(aii.valor) FILTER (WHERE nvl(aii.origem, 'M') IN ('F', 'U', 'M') AND nvl(h.estorno, 0) = 0
                                              AND h.extra_apuracao = 1
                                              AND (h.tipo = 'D' OR nvl(aii.origem, 'M') = 'U')), 0) AS extra_apuracao,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1), 0) AS estornos_credito,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'C' AND nvl(h.estorno, 0) = 0), 0) AS outros_creditos,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1), 0) AS estornos_debito,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'E' AND nvl(h.estorno, 0) = 0
                                              AND nvl(aii.origem, 'M') <> 'U'), 0) AS deducao
      FROM norda_fis.apuracao_icms_item aii
      JOIN norda_fis.historico_icms h ON h.id_historico_icms = aii.id_historico_icms
     WHERE aii.id_apuracao_icms IN (SELECT id FROM apuracoes)
       AND aii.id_apuracao_icms_item_parcial IS NULL
), )" + kIpi + R"(, anterior AS (
    SELECT coalesce((SELECT nvl(a.saldo_credor_transportar, 0)
                       FROM norda_fis.apuracao_icms a
                      WHERE a.codigo_empresa = :CODIGO_EMPRESA
                        AND a.data_inicial = add_months(CAST(:DATA_INICIAL AS date), -1)
                        AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                                         WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms)
                      ORDER BY a.id_apuracao_icms
                      LIMIT 1), 0) AS icms,
           coalesce((SELECT nvl(p.saldo_credor_transportar, 0)
                       FROM norda_fis.apuracao_ipi p
                      WHERE p.codigo_empresa = :CODIGO_EMPRESA
                        AND p.data_inicial = add_months(CAST(:DATA_INICIAL AS date), -1)
                      ORDER BY p.id_apuracao_ipi
                      LIMIT 1), 0) AS ipi
), )" + kTotais;

// The ICMS and IPI totals of a partial assessment (:ID_APURACAO), with the rules of its own: other
// debits leave FEEF out, the amounts outside the assessment leave FUNDEINFRA out. The previous
// credit is the carry of last month's principal for a partial that starts on the 1st, else the
// carry of the newest partial of the company that starts earlier in the same month; 0 without one.
inline const std::string QryResumoParcial = std::string("WITH ") + kNotas + R"(, apuracoes AS (
    SELECT CAST(:ID_APURACAO AS numeric) AS id
), icms AS (
    SELECT coalesce(sum(aii.valor) FILTER (WHERE nvl(aii.origem, 'M') <> 'F' AND h.tipo = 'D' AND nvl(h.estorno, 0) = 0
                                              AND nvl(h.extra_apuracao, 0) = 0), 0) AS outros_debitos,
           coalesce(sum(aii.valor) FILTER (WHERE nvl(aii.origem, 'M') <> 'I' AND h.tipo = 'D' AND nvl(h.estorno, 0) = 0
                                              AND nvl(h.extra_apuracao, 0) = 1), 0) AS extra_apuracao,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1), 0) AS estornos_credito,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'C' AND nvl(h.estorno, 0) = 0), 0) AS outros_creditos,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1), 0) AS estornos_debito,
           coalesce(sum(aii.valor) FILTER (WHERE h.tipo = 'E' AND nvl(h.estorno, 0) = 0), 0) AS deducao
      FROM norda_fis.apuracao_icms_item aii
      JOIN norda_fis.historico_icms h ON h.id_historico_icms = aii.id_historico_icms
     WHERE aii.id_apuracao_icms = :ID_APURACAO
), )" + kIpi + R"(, anterior_id AS (
    SELECT CASE WHEN extract(day FROM CAST(:DATA_INICIAL AS date)) = 1 THEN
               (SELECT a.id_apuracao_icms
                  FROM norda_fis.apuracao_icms a
                 WHERE a.codigo_empresa = :CODIGO_EMPRESA
                   AND a.id_apuracao_icms <> :ID_APURACAO_PRINCIPAL
                   AND CAST(a.data_inicial AS date) = add_months(CAST(:DATA_INICIAL AS date), -1)
                   AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                                    WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms)
                 ORDER BY a.id_apuracao_icms
                 LIMIT 1)
           ELSE
               (SELECT a.id_apuracao_icms
                  FROM norda_fis.apuracao_icms a
                  JOIN norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_parcial = a.id_apuracao_icms
                 WHERE a.codigo_empresa = :CODIGO_EMPRESA
                   AND a.id_apuracao_icms NOT IN (:ID_APURACAO, :ID_APURACAO_PRINCIPAL)
                   AND CAST(a.data_inicial AS date) BETWEEN CAST(date_trunc('month', CAST(:DATA_INICIAL AS date)) AS date)
                                                        AND CAST(:DATA_INICIAL AS date) - 1
                 ORDER BY a.data_inicial DESC, a.id_apuracao_icms DESC
                 LIMIT 1)
           END AS id
), anterior AS (
    SELECT coalesce((SELECT nvl(a.saldo_credor_transportar, 0) FROM norda_fis.apuracao_icms a
                      WHERE a.id_apuracao_icms = x.id), 0) AS icms,
           coalesce((SELECT nvl(p.saldo_credor_transportar, 0) FROM norda_fis.apuracao_ipi p
                      WHERE p.id_apuracao_ipi = x.id), 0) AS ipi
      FROM anterior_id x
), )" + kTotais;

// The sums of a state row's adjustment entries by the kind of their history.
#define RESULTADO_SQL_ITENS(tabela, chave)                                                                           \
    "LEFT JOIN (SELECT i." chave ",\n"                                                                                 \
    "       coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND nvl(h.estorno, 0) = 0 AND nvl(h.extra_apuracao, 0) = 0), 0) AS outros_debitos,\n" \
    "       coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND nvl(h.estorno, 0) = 0), 0) AS debitos,\n"              \
    "       coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1), 0) AS estornos_credito,\n"             \
    "       coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND nvl(h.estorno, 0) = 0), 0) AS outros_creditos,\n"      \
    "       coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1), 0) AS estornos_debito,\n"              \
    "       coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'E' AND nvl(h.estorno, 0) = 0), 0) AS deducao\n"               \
    "  FROM " tabela " i JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms\n"               \
    " GROUP BY i." chave ") j ON j." chave " = r." chave "\n"

// ICMS-ST per state. The amount to pay after the deductions is floored at 0, as the own ICMS's is:
// deductions beyond the balance are no credit to carry.
constexpr const char* Q_ResumoIcmsST =
    "SELECT x.*,\n"
    "       CASE WHEN x.imposto_recolher > 0 THEN greatest(x.imposto_recolher - x.deducao_icms, 0) ELSE 0 END\n"
    "           AS imposto_recolher_icms,\n"
    "       greatest(x.imposto_recolher, 0) AS saldo_devedor_icms,\n"
    "       CASE WHEN x.imposto_recolher > 0 THEN 0 ELSE abs(x.imposto_recolher) END AS saldocr_trans_seguinte_icms\n"
    "  FROM (SELECT y.*, y.total_debito_imposto_icms - y.total_credito_imposto_icms AS imposto_recolher\n"
    "          FROM (SELECT r.id_apuracao_icms_st, r.uf, r.codigo_receita_efd, r.id_tabela_obrigacao_icms,\n"
    "                       r.data_vencimento_recolher,\n"
    "                       nvl(r.valor_saida, 0) AS valor_imposto_icms_debito,\n"
    "                       nvl(j.outros_debitos, 0) AS outros_debitos_icms,\n"
    "                       nvl(j.estornos_credito, 0) AS estornos_credito_icms,\n"
    "                       nvl(r.valor_saida, 0) + nvl(j.estornos_credito, 0) + nvl(j.outros_debitos, 0)\n"
    "                           AS total_debito_imposto_icms,\n"
    "                       nvl(r.valor_entrada, 0) AS valor_imposto_icms_credito,\n"
    "                       nvl(j.outros_creditos, 0) AS outros_credito_icms,\n"
    "                       nvl(j.estornos_debito, 0) AS estornos_debito_icms,\n"
    "                       nvl(r.valor_entrada, 0) + nvl(j.estornos_debito, 0) + nvl(j.outros_creditos, 0)\n"
    "                           + nvl(r.valor_devolucao_icms_st, 0) AS subtotal_icms,\n"
    "                       nvl(r.saldo_credor_periodo_anterior, 0) AS saldo_credor_icms,\n"
    "                       nvl(r.valor_devolucao_icms_st, 0) AS devolucao_icms,\n"
    "                       nvl(r.valor_entrada, 0) + nvl(j.estornos_debito, 0) + nvl(j.outros_creditos, 0)\n"
    "                           + nvl(r.saldo_credor_periodo_anterior, 0) + nvl(r.valor_devolucao_icms_st, 0)\n"
    "                           AS total_credito_imposto_icms,\n"
    "                       nvl(j.deducao, 0) AS deducao_icms,\n"
    "                       nvl(r.valor_icms_extra_apuracao_st, 0) AS debitos_icms_extra_apuracao\n"
    "                  FROM norda_fis.apuracao_icms_st r\n"
    RESULTADO_SQL_ITENS("norda_fis.apuracao_icms_st_item", "id_apuracao_icms_st")
    "                 WHERE r.id_apuracao_icms = :p_id_apuracao_icms) y) x\n"
    " ORDER BY x.uf";

// DIFAL (origem D) or FCP (origem F) per state; the amounts to pay are the ones the run stored.
#define RESULTADO_SQL_DIFAL(origem, entrada, zeros)                                                                  \
    "SELECT x.*,\n"                                                                                                    \
    "       x.imposto_recolher AS imposto_recolher_difal,\n"                                                          \
    "       CASE WHEN x.imposto_recolher > 0 THEN x.saldo_devedor ELSE 0 END AS saldo_devedor_difal,\n"               \
    "       CASE WHEN x.imposto_recolher > 0 THEN 0 ELSE abs(x.imposto_recolher) END AS saldocr_trans_seguinte_difal\n" \
    "  FROM (SELECT r.id_apuracao_difal, r.uf, r.codigo_receita_efd, r.id_tabela_obrigacao_icms,\n"                   \
    "               r.data_vencimento_recolher, nvl(r.saldo_devedor, 0) AS saldo_devedor,\n"                           \
    "               nvl(r.imposto_recolher, 0) AS imposto_recolher, " zeros ",\n"                                     \
    "               nvl(r.valor_saida_difal, 0) + nvl(r.valor_saida_fcp, 0) AS valor_imposto_difal_debito,\n"         \
    "               nvl(j.debitos, 0) AS outros_debitos_difal,\n"                                                     \
    "               nvl(j.estornos_credito, 0) AS estornos_credito_difal,\n"                                          \
    "               nvl(r.valor_saida_difal, 0) + nvl(r.valor_saida_fcp, 0) + nvl(j.estornos_credito, 0)\n"           \
    "                   + nvl(j.debitos, 0) AS total_debito_imposto_difal,\n"                                         \
    "               nvl(r." entrada ", 0) AS valor_imposto_difal_credito,\n"                                          \
    "               nvl(j.outros_creditos, 0) AS outros_credito_difal,\n"                                             \
    "               nvl(j.estornos_debito, 0) AS estornos_debito_difal,\n"                                            \
    "               nvl(r." entrada ", 0) + nvl(j.estornos_debito, 0) + nvl(j.outros_creditos, 0)\n"                  \
    "                   + nvl(r.valor_devolucao_difal, 0) AS subtotal_difal,\n"                                       \
    "               nvl(r.saldo_credor_periodo_anterior, 0) AS saldo_credor_difal,\n"                                 \
    "               nvl(r.valor_devolucao_difal, 0) AS devolucao_difal,\n"                                            \
    "               nvl(r." entrada ", 0) + nvl(j.estornos_debito, 0) + nvl(j.outros_creditos, 0)\n"                  \
    "                   + nvl(r.saldo_credor_periodo_anterior, 0) + nvl(r.valor_devolucao_difal, 0)\n"                \
    "                   AS total_credito_imposto_difal,\n"                                                            \
    "               nvl(j.deducao, 0) AS deducao_difal\n"                                                             \
    "          FROM norda_fis.apuracao_difal r\n"                                                                      \
    RESULTADO_SQL_ITENS("norda_fis.apuracao_difal_item", "id_apuracao_difal")                                         \
    "         WHERE r.id_apuracao_icms = :p_id_apuracao_icms AND r.origem = '" origem "') x\n"                        \
    " ORDER BY x.uf"

constexpr const char* Q_ResumoDIFAL =
    RESULTADO_SQL_DIFAL("D", "valor_entrada_difal", "0 AS valor_saida_fcp, 0 AS valor_entrada_fcp");
constexpr const char* Q_ResumoFCP =
    RESULTADO_SQL_DIFAL("F", "valor_entrada_fcp", "0 AS valor_entrada_difal, 0 AS valor_saida_difal");

#undef RESULTADO_SQL_DIFAL
#undef RESULTADO_SQL_ITENS

// The FUNDERSUL entries of the month with the fund's payment codes ("90" and "910" by default).
constexpr const char* Q_ResumoFundersul = R"(SELECT i.data_vencimento, i.valor,
       nvl(p.id_tabela_obrigacao_fundersul, 90) AS id_tabela_obrigacao_icms,
       nvl(p.codigo_receita_fundersul, '910') AS codigo_receita_efd,
       0 AS zero, i.id_apuracao_icms_item
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms AND h.efd_gia = 1
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
  LEFT JOIN norda_fis.parametro_livros p ON p.codigo_empresa = a.codigo_empresa
 WHERE i.id_apuracao_icms = :id_apuracao_icms
   AND i.origem = 'U'
 ORDER BY i.id_apuracao_icms_item)";

// The FUNDEINFRA due: the month's FUNDEINFRA entries backed by an invoice of a category with the
// adjustment, else only the due date the run would use.
constexpr const char* Q_ResumoFundeinfra = R"(SELECT x.data_vencimento, x.valor, x.zero
  FROM (SELECT 1 AS idx,
               nvl(g.data_vencimento, pkg_apuracao_icms.calcula_vencimento_fundeinfra(:codigo_empresa, g.data_final))
                   AS data_vencimento,
               g.valor, 0 AS zero
          FROM (SELECT i.data_vencimento, a.data_final, sum(i.valor) AS valor
                  FROM norda_fis.apuracao_icms_item i
                  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
                 WHERE i.id_apuracao_icms = :id_apuracao_icms
                   AND i.origem = 'I'
                   AND EXISTS (SELECT 1
                                 FROM norda_fis.v_nota_saida_icms s
                                 JOIN norda_ven.categoria_ajustes_efd c
                                   ON c.sequencial_categoria_pedido = s.sequencial_categoria_pedido
                                  AND c.finalidade = 'FI' AND c.uf = s.uf_empresa
                                  AND c.id_historico_icms = i.id_historico_icms
                                  AND c.codigo_ajuste_doc_fiscal = i.codigo_ajuste
                                 JOIN norda_ven.parametros v ON v.codigo_empresa = s.codigo_empresa
                                  AND v.recolhimento_fundeinfra = 'A' AND v.gerar_contribuicao_fundeinfra = 1
                                WHERE s.codigo_empresa = :codigo_empresa
                                  AND CAST(s.data_emissao AS date) BETWEEN CAST(:data_inicial AS date)
                                                                       AND CAST(:data_final AS date)
                                  AND s.situacao_nfe NOT IN ('C', 'G'))
                 GROUP BY i.data_vencimento, a.data_final) g
        UNION ALL
        SELECT 2, pkg_apuracao_icms.calcula_vencimento_fundeinfra(:codigo_empresa, :data_final), NULL, 0) x
 ORDER BY x.idx
 LIMIT 1)";

constexpr const char* Q_TabelaObrigacaoIcms = R"(SELECT t.codigo_obrigacao AS "Código Obrigação",
       t.descricao AS "Descrição Obrigação",
       '(' || t.codigo_obrigacao || ') - ' || t.descricao AS descricao_obrigacao,
       t.id_tabela_obrigacao_icms
  FROM norda_fis.tabela_obrigacao_icms t
 ORDER BY t.codigo_obrigacao, t.descricao)";

// The DIFAL of the month's incoming invoices whose adjustment code (the invoice's, else its
// category's) is of the kind "x x 7 0" and the book parameters that pay it.
constexpr const char* Q_DiferencialAliquota = R"(SELECT sum(trunc(ne.valor_icms_diferencial, 2)) AS vl_icms,
       p.codigo_receita_difal, nvl(p.id_tabela_obrigacao_difal, 0) AS id_tabela_obrigacao_difal
  FROM norda_fis.v_nota_entrada_icms ne
  JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = ne.sequencial_categoria_entrada
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = :id_apuracao_icms
  JOIN norda_fis.empresa e ON e.codigo_empresa = ne.codigo_empresa
  LEFT JOIN norda_fis.parametro_livros p ON p.codigo_empresa = a.codigo_empresa
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = p.id_tabela_obrigacao_difal
 WHERE ne.codigo_empresa = a.codigo_empresa
   AND CAST(ne.data_saida_entrada AS date) BETWEEN CAST(a.data_inicial AS date) AND CAST(a.data_final AS date)
   AND e.gerar_registro_c197 = 1
   AND ne.cod_sit NOT IN ('02', '03', '04', '05')
   AND ne.diferencial_aliquota_icms > 0
   AND substr(nvl(ne.cod_ajuste_difal, c.codigo_ajuste_dif_aliquota), 3, 1) = '7'
   AND substr(nvl(ne.cod_ajuste_difal, c.codigo_ajuste_dif_aliquota), 4, 1) = '0'
 GROUP BY p.codigo_receita_difal, p.id_tabela_obrigacao_difal)";

} // namespace resultado_sql
