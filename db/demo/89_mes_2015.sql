-- December 2015 of the Mato Grosso do Sul company: a month of layout 009 (the layout the database
-- gives the period's first day, norda_fis.versao_leiaute), whose EFD file the 2.0.14 exporter writes;
-- the run assesses and closes it with the group's months (90_apurar_fechar.sql). Block K is asked
-- for; the month's ledger account (the stock of materials) is the one its window opens with. Its
-- documents come from the month generator. Only December 2011 is older, so the assessment list
-- shows it after December 2016, before December 2011.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, gera_bloco_1400, gera_bloco_k,
    gera_registro_c197, saida_credito_registro_e110, saida_registro_e111, devolucao_saida_debito_e110,
    devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms, codigo_conta_contabil)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', DATE '2015-12-01', DATE '2015-12-31', 2015, 12, 0,
        0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
        1, '310', DATE '2016-01-10', 0, 1,
        0, 1, 0, 1, 0, 1, 10, 112);

SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2015-12-01', 90) g;

-- The carcass chilling room on the CIAP since January 2014, bought from the refrigeration service of
-- Campo Grande and written off on the 18th (sold with the old slaughter line) at its 24th instalment
-- (block G): no instalment of it falls in another month the demo assesses.
INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_classificacao_fiscal, id_tipo_item_efd,
                                aliquota_icms_interna)
VALUES (7104, 'CAMARA DE RESFRIAMENTO DE CARCACAS', 'UN', 7011, 8, 17);
WITH n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                       chave_acesso, codigo_status_sefaz, forma_pagamento, modalidade_frete,
                                       sequencial_categoria_entrada, valor_total, total_produtos)
    SELECT 1, 0, 1, '55', 'NFE', '1', '2710', date '2014-01-09', date '2014-01-10', e.codigo_entidade, e.uf,
           e.cpf_cnpj, e.rg_inscricao, demo.chave_acesso(e.uf, timestamp '2014-01-09', e.cpf_cnpj, '55', '1', '2710'),
           100, 1, 0, 1, 28800.00, 28800.00
      FROM norda_ven.entidade e WHERE e.codigo_entidade = 6104
    RETURNING id_nota_fiscal
)
INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_material, descricao, unidade_medida,
                                    codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item,
                                    valor_contabil, base_calculo_icms, aliquota_icms, valor_icms)
SELECT n.id_nota_fiscal, 1, m.codigo_material, m.nome, m.unidade_medida, cf.codigo_ncm, 1551, '000', 1, 28800.00,
       28800.00, 28800.00, 28800.00, 17, 4896.00
  FROM n, norda_mat.material m
  JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal
 WHERE m.codigo_material = 7104;
INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem, sequencial_item_entrada,
                           data_aquisicao, data_baixa, valor_original_ciap, id_objeto_custo, observacao_localizacao,
                           vida_util)
SELECT 513, 1, 'IMOB-000421', i.descricao, 2, i.id_item_nota, date '2014-01-10', date '2015-12-18', i.valor_icms,
       9001, 'Resfriamento das carcacas do abate', 10
  FROM norda_mat.item_entrada i WHERE i.codigo_material = 7104;
INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, tipo_movimento,
                                           numero_parcela, valor)
SELECT 51300 + k, 513, (date '2014-01-01' + k * interval '1 month' - interval '1 day')::date, 'SI', k, 102.00
  FROM generate_series(1, 24) AS k;

-- The stock at the year's end (K200, and the inventory the window loads): beef in cold room 1, the
-- tanner's ribs in its store, salt; the vacuum bags of cold room 1 are used up (a zero balance).
-- December 2016 has a balance of each of them of its own.
INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)
VALUES (101, 7001, '2015-12-28', 1395.600), (101, 7002, '2015-12-28', 471.250), (101, 7003, '2015-12-28', 760.000),
       (101, 7012, '2015-12-28', 310), (103, 7004, '2015-12-28', 1650);
INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo)
VALUES ('G7001', '2015-12-01', 19.8720), ('G7002', '2015-12-01', 30.4410), ('G7003', '2015-12-01', 22.1350),
       ('G7004', '2015-12-01', 11.3090);

-- The month's production, as the block-K package reports it: order OP-2015-12-01 deboned hind and
-- fore quarters into 310 kg of striploin on the 7th and 8th, with the vacuum bags it took.
INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, situacao,
                                  data_fechamento, data_encerramento, operacao, origem, producao_conjunta,
                                  codigo_familia, codigo_produto)
VALUES (20151, 1, 1, '2015-12-07 07:00', 'A', '2015-12-08', '2015-12-08 17:00', 'P', 'M', 0, 1, NULL);
INSERT INTO norda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_produto, quantidade_produzida)
VALUES (201511, 20151, 'G7001', 310);
INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,
                                    codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso,
                                    quantidade)
VALUES (201511, 20151, 201511, 'G7001', 101, 1, 'PRD', '2015-12-08 10:00', 310, 62);
INSERT INTO norda_pec.pesagem_desossa (id_pesagem_desossa, id_tabela_pcp, id_lote_entrada, codigo_produto,
                                       codigo_almoxarifado, data_movimento, peso, quantidade)
VALUES (20151, 20151, NULL, 'G7031', 101, '2015-12-07 09:00', 246, 3),
       (20152, 20151, NULL, 'G7032', 101, '2015-12-08 08:00', 128, 2);
INSERT INTO norda_mat.requisicao (id_requisicao, id_tabela_pcp, codigo_produto, codigo_almoxarifado, data_atendimento,
                                  data_criacao)
VALUES (20151, 20151, 'G7001', 101, '2015-12-08 08:00', '2015-12-08 07:30');
INSERT INTO norda_mat.item_requisicao (id_item_requisicao, id_requisicao, codigo_material, quantidade_retirada)
VALUES (20151, 20151, 7011, 62);
INSERT INTO norda_fis.ordem_bloco_k (id_tabela_pcp, numero_op, tipo) VALUES (20151, 'OP-2015-12-01', 'P');
