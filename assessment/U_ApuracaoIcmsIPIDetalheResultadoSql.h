#pragma once
// The queries of the "Resultado da Apuração" panels and of the run.

#include <string>

namespace resultado_sql {

// The ICMS and IPI totals of the month, and of a partial assessment (:ID_APURACAO) of the month
// :ID_APURACAO_PRINCIPAL, as the database computes them (pkg_apuracao_icms.resumo_apuracao).
inline const std::string QryResumo =
    "SELECT * FROM pkg_apuracao_icms.resumo_apuracao(CAST(:CODIGO_EMPRESA AS numeric), CAST(:DATA_INICIAL AS timestamp),"
    " CAST(:DATA_FINAL AS timestamp), CAST(:ID_APURACAO AS numeric), false, NULL)";
inline const std::string QryResumoParcial =
    "SELECT * FROM pkg_apuracao_icms.resumo_apuracao(CAST(:CODIGO_EMPRESA AS numeric), CAST(:DATA_INICIAL AS timestamp),"
    " CAST(:DATA_FINAL AS timestamp), CAST(:ID_APURACAO AS numeric), true, CAST(:ID_APURACAO_PRINCIPAL AS numeric))";

// ICMS-ST per state, DIFAL (origem D) and FCP (origem F) per state.
constexpr const char* Q_ResumoIcmsST =
    "SELECT * FROM pkg_apuracao_icms_st.resumo_icms_st(CAST(:p_id_apuracao_icms AS numeric))";
constexpr const char* Q_ResumoDIFAL =
    "SELECT * FROM pkg_apuracao_difal.resumo_difal(CAST(:p_id_apuracao_icms AS numeric), 'D')";
constexpr const char* Q_ResumoFCP =
    "SELECT * FROM pkg_apuracao_difal.resumo_difal(CAST(:p_id_apuracao_icms AS numeric), 'F')";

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
