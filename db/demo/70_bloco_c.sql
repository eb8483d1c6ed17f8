-- What block C of the EFD file of November 2024 shows beside the generated month's notes: the
-- shop's fiscal printer with two Z reductions on one day and the coupons of each, its SAT
-- equipment with a CF-e, and a paper sale (model 01) with its volumes, two titles and a
-- delivery place.
INSERT INTO norda_fis.tipo_totalizador_ecf (id_tipo_totalizador_ecf, codigo, descricao, possui_carga_tributaria)
VALUES (1, '01T1700', 'TRIBUTADO ICMS 17%', 1), (2, 'F1', 'SUBSTITUICAO TRIBUTARIA', 0);

INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd, modelo_ecf,
                           numero_serie, codigo_pdv, sat_numero_serie_equipamento)
VALUES (1, 1, 'CAIXA DO ACOUGUE', 'ECF1', 4, 'ECF-IF MP-4000 TH FI', 'BE091010100011200456', '001', NULL),
       (2, 1, 'CAIXA SAT DO ACOUGUE', NULL, 26, NULL, NULL, '002', '900001234');

INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz, numero_coo,
                                 grande_total, venda_bruta)
VALUES (1, 1, 1, '2024-11-22', 1, 311, 4120, 182450.00, 179.00),
       (2, 1, 1, '2024-11-22', 1, 312, 4180, 182629.00, 89.50);
INSERT INTO norda_fis.reducao_z_item (id_reducao_z_item, id_reducao_z, id_tipo_totalizador_ecf, valor_acumulado)
VALUES (1, 1, 1, 179.00), (2, 2, 1, 89.50);

-- The coupons (2D, series ECF1) and the CF-e (59) of the shop, and the paper sale.
WITH d (numero, modelo, serie, dia, quantidade) AS (
    VALUES ('4101', '2D', 'ECF1', 22, 2.0), ('4102', '2D', 'ECF1', 22, 3.0), ('4150', '2D', 'ECF1', 22, 2.5),
           ('18', '59', '1', 25, 4.0), ('731', '01', '1', 26, 40.0)
), n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, chave_acesso,
                                       codigo_status_sefaz, forma_pagamento, modalidade_frete, observacoes,
                                       placa_veiculo, uf_placa, quantidade_volumes, peso_bruto, peso_liquido,
                                       valor_total, total_produtos)
    SELECT 1, 1, 0, d.modelo, CASE d.modelo WHEN '59' THEN 'CFE' ELSE 'NF' END, d.serie, d.numero,
           timestamp '2024-11-01' + (d.dia - 1) * interval '1 day', timestamp '2024-11-01' + (d.dia - 1) * interval '1 day',
           CASE WHEN d.modelo = '01' THEN (SELECT min(codigo_entidade) FROM norda_ven.entidade
                                            WHERE uf = 'MS' AND tipo_entidade = 'J' AND codigo_entidade <> 900) END,
           'MS', CASE WHEN d.modelo = '59' THEN '50241147391258000120599000012340000181000185' END,
           CASE WHEN d.modelo = '59' THEN 100 END, 0, CASE WHEN d.modelo = '01' THEN 0 ELSE 9 END,
           CASE WHEN d.modelo = '01' THEN 'ENTREGA NA FAZENDA SANTA RITA, ESTRADA MS-080 KM 12' END,
           CASE WHEN d.modelo = '01' THEN 'HRT4J21' END, CASE WHEN d.modelo = '01' THEN 'MS' END,
           CASE WHEN d.modelo = '01' THEN 4 END, CASE WHEN d.modelo = '01' THEN 1210.5 END,
           CASE WHEN d.modelo = '01' THEN 1200 END, round(d.quantidade * 35.80, 2), round(d.quantidade * 35.80, 2)
      FROM d
    RETURNING id_nota_fiscal, modelo, documento
)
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
  LEFT JOIN norda_mat.classificacao_fiscal c ON c.id_classificacao_fiscal = m.id_classificacao_fiscal;

INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv)
SELECT 1, id_nota_fiscal, 2 FROM norda_nfe.nota_fiscal WHERE codigo_empresa = 1 AND modelo = '59' AND documento = '18';

-- The paper sale: delivered at the buyer's farm, paid in two titles of which the one due first has
-- two instalments.
INSERT INTO norda_ven.pedido (id_pedido, id_entidade, id_cidade_entrega)
SELECT 1, n.id_entidade, (SELECT min(id_cidade) FROM norda_fin.cidade WHERE uf = 'MS')
  FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731';
INSERT INTO norda_mat.nota_saida (id_nota_fiscal, id_pedido)
SELECT n.id_nota_fiscal, 1 FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731'
ON CONFLICT (id_nota_fiscal) DO UPDATE SET id_pedido = 1;
INSERT INTO norda_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao)
VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING;
INSERT INTO norda_fin.titulo_receber (id_titulo_receber, numero_titulo, sequencial_especie_titulo, data_vencimento, valor)
SELECT t.id, t.numero, e.sequencial_especie_titulo, t.vencimento, t.valor
  FROM (VALUES (1, 731, date '2024-12-26', 500.00), (2, 731, date '2025-01-26', 432.00),
               (3, 732, date '2025-02-10', 500.00)) t (id, numero, vencimento, valor)
  JOIN norda_fin.especie_titulo e ON e.codigo_especie = 'DUP';
INSERT INTO norda_fin.relacionamento_titulo_receber (id_titulo_receber, id_nota_fiscal)
SELECT t.id, n.id_nota_fiscal
  FROM norda_nfe.nota_fiscal n, (VALUES (1), (2), (3)) t (id)
 WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731';
