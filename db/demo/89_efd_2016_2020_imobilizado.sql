-- The plant's fixed assets on the CIAP in December 2016 to 2020, which block G of the files of 2.0.18
-- to 3.0.3 shows (G110, G125, and G130/G140 with the note each came in): a screw compressor for cold
-- room 1, bought in August 2016 from the refrigeration service of Campo Grande, and a blast freezer
-- tunnel, bought in January 2017 from a maker of Campinas. Each asset's ICMS is its note's, taken in
-- 48 monthly instalments from the month it came in, so the compressor's last falls in July 2020 and
-- the tunnel's in December 2020. Their notes are of months the demo does not assess.
INSERT INTO norda_mat.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao)
VALUES (7011, '84186999', 'OUTROS EQUIPAMENTOS PARA PRODUCAO DE FRIO');
INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_classificacao_fiscal, id_tipo_item_efd,
                                aliquota_icms_interna)
VALUES (7102, 'COMPRESSOR PARAFUSO 40HP PARA CAMARA FRIA', 'UN', 7011, 8, 17),
       (7103, 'TUNEL DE CONGELAMENTO RAPIDO 2 T/H', 'UN', 7011, 8, 17);
INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)
VALUES (9122, '1.2.03.002', 'MAQUINAS E EQUIPAMENTOS DE REFRIGERACAO', '2010-01-04', '01');
INSERT INTO norda_fis.categoria_bem (id_categoria_bem, descricao, codigo_conta_aquisicao)
VALUES (2, 'EQUIPAMENTOS DE REFRIGERACAO', 9122);

WITH c (documento, material, entidade, dia, valor, cfop) AS (
    VALUES ('3120', 7102, 6104, date '2016-08-10', 38400.00, 1551),
           ('48811', 7103, 5042, date '2017-01-16', 64800.00, 2551)
), n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                       chave_acesso, codigo_status_sefaz, forma_pagamento, modalidade_frete,
                                       sequencial_categoria_entrada, valor_total, total_produtos)
    SELECT 1, 0, 1, '55', 'NFE', '1', c.documento, c.dia, c.dia + 1, e.codigo_entidade, e.uf, e.cpf_cnpj,
           e.rg_inscricao, demo.chave_acesso(e.uf, c.dia::timestamp, e.cpf_cnpj, '55', '1', c.documento), 100, 1, 0, 1,
           c.valor, c.valor
      FROM c JOIN norda_ven.entidade e ON e.codigo_entidade = c.entidade
    RETURNING id_nota_fiscal, documento
)
INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_material, descricao, unidade_medida,
                                    codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item,
                                    valor_contabil, base_calculo_icms, aliquota_icms, valor_icms)
SELECT n.id_nota_fiscal, 1, m.codigo_material, m.nome, m.unidade_medida, cf.codigo_ncm, c.cfop, '000', 1, c.valor,
       c.valor, c.valor, c.valor, demo.aliquota(e.uf, 'MS'), round(c.valor * demo.aliquota(e.uf, 'MS') / 100, 2)
  FROM n
  JOIN c ON c.documento = n.documento
  JOIN norda_ven.entidade e ON e.codigo_entidade = c.entidade
  JOIN norda_mat.material m ON m.codigo_material = c.material
  JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal;

INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem, sequencial_item_entrada,
                           data_aquisicao, valor_original_ciap, id_objeto_custo, observacao_localizacao, vida_util)
SELECT b.id, 1, b.codigo, i.descricao, 2, i.id_item_nota, n.data_saida_entrada, i.valor_icms, 9003, b.uso, 10
  FROM (VALUES (511, 'IMOB-000512', 7102, 'Refrigeracao da camara fria 1'),
               (512, 'IMOB-000540', 7103, 'Congelamento dos cortes embalados a vacuo')) b (id, codigo, material, uso)
  JOIN norda_mat.item_entrada i ON i.codigo_material = b.material AND i.cfop IN (1551, 2551)
  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal AND n.codigo_empresa = 1;

INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, tipo_movimento,
                                           numero_parcela, valor)
SELECT b.id_bem * 100 + k, b.id_bem,
       (date_trunc('month', b.data_aquisicao) + k * interval '1 month' - interval '1 day')::date, 'SI', k,
       round(b.valor_original_ciap / 48, 2)
  FROM norda_fis.bem b CROSS JOIN generate_series(1, 48) AS k
 WHERE b.id_bem IN (511, 512);
