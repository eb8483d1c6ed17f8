-- What block C of the EFD files of December 2016 to 2020 shows beside the generated month's notes
-- (88_efd_2016_2020.sql): the butcher shop's fiscal printer (70_bloco_c.sql; its sales as
-- demo_caixa.sql makes them) with three Z reductions on the 15th and the coupons of each, an
-- electricity bill the supplier cancelled beside the month's own, and the shop's SAT equipment with a
-- CF-e and one the authority annulled. The run assesses the months with them (90_apurar_fechar.sql).
SELECT demo.reducao_z(a * 10 + k, make_timestamp(a, 12, 15, 9 + 4 * k, 0, 0), 100 + 3 * (a - 2016) + k, 100 * k,
                      150000.00 + 286.40 * (a - 2016) + CASE k WHEN 1 THEN 71.60 WHEN 2 THEN 143.20 ELSE 286.40 END,
                      CASE k WHEN 3 THEN 143.20 ELSE 71.60 END)
  FROM generate_series(2016, 2020) AS a, generate_series(1, 3) AS k
 ORDER BY a, k;

-- The coupons (2D, series ECF1: 50 under the first reduction, 150 under the second, 250 and 350 under
-- the last) and the CF-e (59; 202 annulled) of the shop, and the cancelled electricity bill.
SELECT demo.venda_do_acougue(d.modelo, CASE d.modelo WHEN '59' THEN 'CFE' ELSE 'CF' END, d.serie, d.numero,
                             make_timestamp(a, 12, d.dia, 0, 0, 0), d.quantidade, d.cancelada, NULL,
                             CASE d.modelo WHEN '59' THEN 1000 + 2 * (a - 2016) + d.n - 4 END)
  FROM generate_series(2016, 2020) AS a,
       (VALUES (1, '50', '2D', 'ECF1', 15, 2.0, 0), (2, '150', '2D', 'ECF1', 15, 2.0, 0),
               (3, '250', '2D', 'ECF1', 15, 2.0, 0), (4, '350', '2D', 'ECF1', 15, 2.0, 0),
               (5, '201', '59', '1', 18, 3.0, 0), (6, '202', '59', '1', 19, 1.0, 1))
       AS d (n, numero, modelo, serie, dia, quantidade, cancelada)
 ORDER BY a, d.n;

WITH n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, cancelada, forma_pagamento,
                                       modalidade_frete, valor_total, total_produtos, tipo_ligacao, cod_grupo_tensao)
    SELECT 1, 0, 1, '06', 'NFEE', 'U1', (8812000 + a)::text, make_timestamp(a, 12, 20, 0, 0, 0),
           make_timestamp(a, 12, 21, 0, 0, 0),
           (SELECT min(codigo_entidade) FROM norda_ven.entidade
             WHERE uf = 'MS' AND tipo_entidade = 'J' AND codigo_entidade <> 900), 'MS', 1, 0, 9, 214.30, 214.30, 3, '8'
      FROM generate_series(2016, 2020) AS a
    RETURNING id_nota_fiscal
)
INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_material, descricao, unidade_medida, cfop,
    cst_icms, quantidade, valor_unitario, total_item, valor_contabil, base_calculo_icms, aliquota_icms, valor_icms)
SELECT n.id_nota_fiscal, 1, (SELECT min(codigo_material) FROM norda_mat.material), 'ENERGIA ELETRICA', 'KWH', 1252,
       '000', 1, 214.30, 214.30, 214.30, 214.30, 17, round(214.30 * 0.17, 2)
  FROM n;
