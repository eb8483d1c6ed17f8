-- The notes of December 2016 to 2020 whose children block C of the files of 2.0.18 to 3.0.3 shows
-- beside the generated month's (88_efd_2016_2020.sql), which already holds sales to consumers of
-- other states with their shares (C101) and a sale the company cancelled (02): the month's first
-- purchase of material for use from another state carries its rate difference as a book observation
-- (C195); the customer's return of a sale of the month names the note it gives back (C110, C113);
-- and the refrigeration service of Campo Grande, which still bills on paper, sells the cleaning
-- alkali for the cold rooms on a model 01 note paid by one title at 28 days (C140, C141), without
-- ICMS credit (material for use). The run assesses the months with them
-- (90_apurar_fechar.sql).

INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
SELECT d.id_nota_fiscal, 'Dif. Aliquota no vr de R$ ' || replace(to_char(d.diferencial, 'FM999999990.00'), '.', ',')
  FROM generate_series(2016, 2020) AS a
 CROSS JOIN LATERAL (
        SELECT i.id_nota_fiscal, sum(i.valor_icms_diferencial) AS diferencial
          FROM norda_mat.item_entrada i
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
         WHERE n.codigo_empresa = 1 AND n.tipo_documento = 0 AND i.cfop = 2556 AND i.valor_icms_diferencial > 0
           AND n.data_saida_entrada >= make_date(a, 12, 1) AND n.data_saida_entrada < make_date(a + 1, 1, 1)
         GROUP BY i.id_nota_fiscal
         ORDER BY i.id_nota_fiscal
         LIMIT 1) d;

UPDATE norda_nfe.nota_fiscal r
   SET observacoes = 'DEVOLUCAO DE MERCADORIA COM EMBALAGEM VIOLADA - REF. NF-E ' || o.documento
                     || ' DE ' || to_char(o.data_emissao, 'DD/MM/YYYY')
  FROM (SELECT DISTINCT ON (extract(year FROM s.data_saida_entrada)) s.id_nota_fiscal, v.documento, v.data_emissao
          FROM norda_nfe.nota_fiscal s
          JOIN norda_nfe.nota_fiscal_devolucao d ON d.id_nota_fiscal = s.id_nota_fiscal
          JOIN norda_nfe.nota_fiscal v ON v.id_nota_fiscal = d.id_nota_fiscal_devolvida
         WHERE s.codigo_empresa = 1 AND s.tipo_documento = 0 AND extract(month FROM s.data_saida_entrada) = 12
           AND s.data_saida_entrada >= date '2016-12-01' AND s.data_saida_entrada < date '2021-01-01'
         ORDER BY extract(year FROM s.data_saida_entrada), s.id_nota_fiscal) o
 WHERE r.id_nota_fiscal = o.id_nota_fiscal;

WITH n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                       forma_pagamento, modalidade_frete, sequencial_categoria_entrada, valor_total,
                                       total_produtos)
    SELECT 1, 0, 1, '01', 'NF', '1', (1500 + 10 * (a - 2016))::text, make_timestamp(a, 12, 9, 0, 0, 0),
           make_timestamp(a, 12, 9, 0, 0, 0), e.codigo_entidade, e.uf, e.cpf_cnpj, e.rg_inscricao, 1, 0, 1,
           round(120 * (8.45 + 0.35 * (a - 2016)), 2), round(120 * (8.45 + 0.35 * (a - 2016)), 2)
      FROM generate_series(2016, 2020) AS a
      JOIN norda_ven.entidade e ON e.codigo_entidade = 6104
    RETURNING id_nota_fiscal, data_emissao, total_produtos
), i AS (
    INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_material, descricao, unidade_medida,
                                        codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item,
                                        valor_contabil, base_calculo_icms, aliquota_icms, valor_icms)
    SELECT n.id_nota_fiscal, 1, m.codigo_material, m.nome, m.unidade_medida, cf.codigo_ncm, 1556, '090', 120,
           round(n.total_produtos / 120, 2), n.total_produtos, n.total_produtos, 0, 0, 0
      FROM n
      JOIN norda_mat.material m ON m.codigo_material = 7015
      LEFT JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal
    RETURNING id_nota_fiscal
), t AS (
    INSERT INTO norda_fin.titulo_pagar (id_titulo_pagar, numero_titulo, sequencial_especie_titulo, data_vencimento,
                                        valor)
    SELECT extract(year FROM n.data_emissao), 1500 + 10 * (extract(year FROM n.data_emissao) - 2016),
           (SELECT sequencial_especie_titulo FROM norda_fin.especie_titulo WHERE codigo_especie = 'DUP'),
           n.data_emissao + interval '28 days', n.total_produtos
      FROM n
    RETURNING id_titulo_pagar, data_vencimento, valor
)
INSERT INTO norda_mat.vencimentos_nota (id_vencimento_nota, id_nota_fiscal, id_titulo_pagar, data_vencimento, valor)
SELECT t.id_titulo_pagar, n.id_nota_fiscal, t.id_titulo_pagar, t.data_vencimento, t.valor
  FROM t JOIN n ON extract(year FROM n.data_emissao) = t.id_titulo_pagar;
