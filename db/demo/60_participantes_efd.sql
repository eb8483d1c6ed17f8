-- What block 0 of the EFD file of November 2024 shows beside the generated month: state
-- registrations are checked, so the suppliers below meet each case of the choice; the company is
-- a registered tax substitute in São Paulo; a refrigerated chamber is on the CIAP with its cost
-- object; one cut of beef was renamed twice in the month; salt is also bought in boxes.
UPDATE norda.config_norda SET validar_inscricao_estadual = 1, inicio_vigencia_codigo_cest = '2023-01-01';

INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)
VALUES (1, 'SP', demo.inscricao_estadual('SP', 47391258));

-- Suppliers: a registration as the note gives it that fails while the supplier's own is right; one
-- that fails both ways (listed to the clerk); one in Pernambuco whose note names another
-- registration; one taken from an outside file (origin FE), never checked.
INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, uf, cep, endereco,
                                numero, bairro, id_cidade, email)
VALUES (6101, 'CURTUME PANTANEIRO LTDA', 'J', demo.cnpj(61010000), demo.inscricao_estadual('MS', 610100), 'MS',
        '79002000', 'RUA BAHIA', '880', 'CENTRO', 1, 'compras@curtumepantaneiro.example'),
       (6102, 'EMBALAGENS DOURADENSES LTDA', 'J', demo.cnpj(61020000), '283746158', 'MS', '79800000',
        'RUA MATO GROSSO', '45', 'CENTRO', 2, 'vendas@embalagensdouradenses.example'),
       (6103, 'TEMPEROS DO RECIFE LTDA', 'J', demo.cnpj(61030000), '032141840', 'PE', '50050000', 'RUA DA AURORA', '310',
        'BOA VISTA', 19, 'comercial@temperosdorecife.example'),
       (6104, 'FRIO SERVICE REFRIGERACAO LTDA', 'J', demo.cnpj(61040000), demo.inscricao_estadual('MS', 610400), 'MS',
        '79002000', 'AVENIDA AFONSO PENA', '2200', 'CENTRO', 1, 'atendimento@frioservice.example');

INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao)
VALUES (7012, 'CX', 25) ON CONFLICT DO NOTHING;

-- The refrigerated chamber: bought in June 2023, a fixed asset of type 08.
INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_classificacao_fiscal, id_tipo_item_efd,
                                aliquota_icms_interna)
SELECT 7101, 'CAMARA FRIGORIFICA MODULAR 40M3', 'UN', id_classificacao_fiscal, 8, 17
  FROM norda_mat.material WHERE codigo_material = 7014;

-- The month's purchases of these suppliers, and the chamber's note; each NF-e under the access key its
-- supplier issued it with (the paper note of model 01 has none). Bought on credit, the supplier's freight.
INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                   data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                   chave_acesso, codigo_status_sefaz, origem, observacoes, valor_total,
                                   total_produtos, forma_pagamento, modalidade_frete)
SELECT 1, 0, 1, d.modelo, d.especie, d.serie, d.documento, d.emissao, d.entrada, d.entidade, d.uf, d.cnpj, d.ie,
       CASE WHEN d.modelo = '55' THEN demo.chave_acesso(d.uf, d.emissao, d.cnpj, d.modelo, d.serie, d.documento) END,
       d.status, d.origem, d.observacoes, d.valor, d.valor, 1, 0
  FROM (VALUES ('55', 'NFE', '1', '61011', timestamp '2024-11-05', timestamp '2024-11-06', 6101, 'MS',
                demo.cnpj(61010000), '283746158', 100, NULL, NULL, 1500.00),
               ('55', 'NFE', '1', '61021', timestamp '2024-11-07', timestamp '2024-11-07', 6102, 'MS',
                demo.cnpj(61020000), '283746159', 100, NULL, NULL, 625.00),
               ('55', 'NFE', '3', '61031', timestamp '2024-11-08', timestamp '2024-11-12', 6103, 'PE',
                demo.cnpj(61030000), '012345601', 100, NULL, 'MERCADORIA SUJEITA A ANTECIPACAO NA ENTRADA', 880.00),
               ('01', 'NF', '1', '61041', timestamp '2024-11-14', timestamp '2024-11-14', 6104, 'MS',
                demo.cnpj(61040000), '283746158', NULL, 'FE', NULL, 320.00),
               ('55', 'NFE', '1', '61012', timestamp '2023-06-12', timestamp '2023-06-12', 6101, 'MS',
                demo.cnpj(61010000), demo.inscricao_estadual('MS', 610100), 100, NULL, NULL, 96000.00))
       AS d (modelo, especie, serie, documento, emissao, entrada, entidade, uf, cnpj, ie, status, origem, observacoes,
             valor);

INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_material, descricao, unidade_medida,
                                    codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item,
                                    valor_contabil, base_calculo_icms, aliquota_icms, valor_icms)
SELECT n.id_nota_fiscal, 1, i.material, m.nome, i.unidade, cf.codigo_ncm, i.cfop, '000', i.quantidade,
       round(n.total_produtos / i.quantidade, 6), n.total_produtos, n.total_produtos, n.total_produtos, i.aliquota,
       round(n.total_produtos * i.aliquota / 100, 2)
  FROM (VALUES ('61011', 7012, 'CX', 1101, 60, 17), ('61021', 7011, 'UN', 1101, 2500, 17),
               ('61031', 7012, 'KG', 2101, 800, 7), ('61041', 7015, 'L', 1556, 40, 17),
               ('61012', 7101, 'UN', 1551, 1, 17)) i (documento, material, unidade, cfop, quantidade, aliquota)
  JOIN norda_nfe.nota_fiscal n ON n.codigo_empresa = 1 AND n.tipo_documento = 0 AND n.documento = i.documento
                              AND n.id_entidade BETWEEN 6101 AND 6104
  JOIN norda_mat.material m ON m.codigo_material = i.material
  LEFT JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal;

-- The chamber on the CIAP: its account, its category, its cost object and an instalment each month.
INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)
VALUES (9120, '1.2.03', 'MAQUINAS E EQUIPAMENTOS', '2019-01-02', '01'),
       (9121, '1.2.03.001', 'MÁQUINAS E EQUIPAMENTOS INDUSTRIAIS', '2019-01-02', '01')
ON CONFLICT DO NOTHING;
-- The accounts the files name besides the CIAP's, so that 0500 declares them: the installation's
-- default account of the inventory lines (H010) and the telephone bills' account (D500).
INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)
VALUES (9130, '246', 'ESTOQUES', '2009-01-02', '01'),
       (9131, '3.2.05.001', 'DESPESAS COM TELEFONIA', '2019-01-02', '04')
ON CONFLICT DO NOTHING;
INSERT INTO norda_ger.objeto_custo (id_objeto_custo, codigo, descricao, data_criacao)
VALUES (31, '2.01.004', 'CAMARAS FRIAS - DESOSSA', '2021-06-01');
INSERT INTO norda_fis.categoria_bem (id_categoria_bem, descricao, codigo_conta_aquisicao)
VALUES (1, 'MAQUINAS INDUSTRIAIS', 9121);
INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem, sequencial_item_entrada,
                           data_aquisicao, valor_original_ciap, id_objeto_custo, observacao_localizacao, vida_util)
SELECT 501, 1, 'IMOB-000731', 'CAMARA FRIGORIFICA 40M3 DA DESOSSA', 1, i.id_item_nota, '2023-06-12', 11520.00, 31,
       'Resfriamento de carcacas na sala de desossa', 10
  FROM norda_mat.item_entrada i JOIN norda_nfe.nota_fiscal n USING (id_nota_fiscal)
 WHERE n.documento = '61012' AND n.id_entidade = 6101;
INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, tipo_movimento,
                                           numero_parcela, valor)
SELECT m, 501, (date '2023-07-01' + m * interval '1 month' - interval '1 day')::date, 'SI', m, 240.00
  FROM generate_series(1, 18) m;

-- Picanha's description, changed twice in November.
INSERT INTO norda.parametro_log (tabela, campo, chave, valor_anterior, valor_novo, data_alteracao)
VALUES ('NORDA_VEN.PRODUTO', 'DESCRICAO', 'G7002', 'PICANHA BOVINA', 'PICANHA BOVINA RESF', '2024-11-04 09:12'),
       ('NORDA_VEN.PRODUTO', 'DESCRICAO', 'G7002', 'PICANHA BOVINA RESF', 'PICANHA BOVINA RESFRIADA',
        '2024-11-19 15:40');
