-- What block C of the EFD files of December 2016 to 2020 shows beside the generated month's notes
-- (88_efd_2016_2020.sql): the butcher shop's fiscal printer (70_bloco_c.sql) with three Z reductions
-- on the 15th and the coupons of each, an electricity bill the supplier cancelled beside the month's
-- own, and the shop's SAT equipment with a CF-e and one the authority annulled. The run assesses the
-- months with them (90_apurar_fechar.sql).
INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz, numero_coo,
                                 grande_total, venda_bruta)
SELECT a * 10 + k, 1, 1, make_timestamp(a, 12, 15, 9 + 4 * k, 0, 0), 1, 100 + 3 * (a - 2016) + k, 100 * k,
       150000.00 + 286.40 * (a - 2016) + CASE k WHEN 1 THEN 71.60 WHEN 2 THEN 143.20 ELSE 286.40 END,
       CASE k WHEN 3 THEN 143.20 ELSE 71.60 END
  FROM generate_series(2016, 2020) AS a, generate_series(1, 3) AS k;
INSERT INTO norda_fis.reducao_z_item (id_reducao_z_item, id_reducao_z, id_tipo_totalizador_ecf, valor_acumulado)
SELECT id_reducao_z, id_reducao_z, 1, venda_bruta
  FROM norda_fis.reducao_z WHERE id_reducao_z BETWEEN 20161 AND 20203;

-- The coupons (2D, series ECF1: 50 under the first reduction, 150 under the second, 250 and 350 under
-- the last) and the CF-e (59; 202 annulled) of the shop, and the cancelled electricity bill.
WITH d (numero, modelo, serie, dia, quantidade, cancelada) AS (
    VALUES ('50', '2D', 'ECF1', 15, 2.0, 0), ('150', '2D', 'ECF1', 15, 2.0, 0), ('250', '2D', 'ECF1', 15, 2.0, 0),
           ('350', '2D', 'ECF1', 15, 2.0, 0), ('201', '59', '1', 18, 3.0, 0), ('202', '59', '1', 19, 1.0, 1)
), n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, uf, chave_acesso, codigo_status_sefaz,
                                       cancelada, forma_pagamento, modalidade_frete, valor_total, total_produtos)
    SELECT 1, 1, 0, d.modelo, CASE d.modelo WHEN '59' THEN 'CFE' ELSE 'CF' END, d.serie, d.numero,
           make_timestamp(a, 12, d.dia, 0, 0, 0), make_timestamp(a, 12, d.dia, 0, 0, 0), 'MS',
           CASE WHEN d.modelo = '59'
                THEN demo.chave_acesso('MS', make_timestamp(a, 12, d.dia, 0, 0, 0), '47391258000120', '59', '1', d.numero) END,
           CASE WHEN d.modelo = '59' THEN CASE d.cancelada WHEN 1 THEN 101 ELSE 100 END END, d.cancelada, 0, 9,
           round(d.quantidade * 35.80, 2), round(d.quantidade * 35.80, 2)
      FROM d, generate_series(2016, 2020) AS a
    RETURNING id_nota_fiscal, modelo, documento
), i AS (
    INSERT INTO norda_ven.item_saida_produto (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao,
        unidade_medida, codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item, valor_contabil,
        base_calculo_icms, aliquota_icms, valor_icms, aliquota_pis, valor_pis, aliquota_cofins, valor_cofins)
    SELECT n.id_nota_fiscal, 1, p.codigo_produto, m.codigo_material, m.nome, m.unidade_medida, c.codigo_ncm, 5102, '000',
           d.quantidade, 35.80, round(d.quantidade * 35.80, 2), round(d.quantidade * 35.80, 2),
           round(d.quantidade * 35.80, 2), 17, round(d.quantidade * 35.80 * 0.17, 2),
           1.65, round(d.quantidade * 35.80 * 0.0165, 2), 7.60, round(d.quantidade * 35.80 * 0.076, 2)
      FROM n
      JOIN d ON d.numero = n.documento AND d.modelo = n.modelo
      JOIN norda_ven.produto p ON p.codigo_produto = 'G7001'
      JOIN norda_mat.material m ON m.codigo_material = p.codigo_material
      LEFT JOIN norda_mat.classificacao_fiscal c ON c.id_classificacao_fiscal = m.id_classificacao_fiscal
    RETURNING id_nota_fiscal
)
INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv)
SELECT 1000 + row_number() OVER (ORDER BY n.id_nota_fiscal), n.id_nota_fiscal, 2 FROM n WHERE n.modelo = '59';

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
