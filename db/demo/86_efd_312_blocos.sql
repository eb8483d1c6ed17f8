-- What blocks D to 1 of December 2023's EFD file (layout 017) show beside the generated month's notes:
-- a freight of the main establishment to Dourados on its own CT-e, with FUNDERSUL and a base reduced
-- by two thirds, and a carrier's CT-e from São Paulo with the rate difference, each with a plain
-- observation and one of a presumed-credit (CAT 66) adjustment; the IPI of the purchases from other
-- states with a debit and a credit entry; São Paulo's substitution with an amount paid outside the
-- assessment; a debit entry of the clerk's with its process and the document it refers to; the stock
-- at the year's end with its costs; the month's production (deboning, a joint deboning, a
-- reprocessing that weighs its own cut and a processor's joint order closed on one day); and the
-- month's bank credits. The run assesses and closes the month with the others (90_apurar_fechar.sql).
UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1, tipo_doc_bloco_k = 0, bloco_k_completo = 0
 WHERE codigo_empresa = 1 AND data_inicial = '2023-12-01';
-- The company books the CT-es' rate difference as a special debit, paid by an obligation of its own
-- (E116).
UPDATE norda_fis.empresa
   SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I', gera_registro_e116_difal = 1, gerar_registro_1601 = 1,
       mov_manuais_1601 = 1, mov_receber_1601 = 1
 WHERE codigo_empresa = 1;

-- The freight the main establishment carried on its own CT-e: 182.400,00, taxed on a third. The CT-e
-- names its taker by the CNPJ and registration of the customer's record.
INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (61, 'FRETE PROPRIO');
WITH n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                       chave_acesso, codigo_status_sefaz, forma_pagamento, modalidade_frete,
                                       valor_total, total_produtos, id_cidade_origem, sequencial_categoria_pedido)
    SELECT 1, 1, 0, '57', 'CTE', '1', '1112', timestamp '2023-12-14', timestamp '2023-12-14', en.codigo_entidade,
           'MS', en.cpf_cnpj, en.rg_inscricao,
           demo.chave_acesso('MS', timestamp '2023-12-14', '47391258000120', '57', '1', '1112'), 100, 0, 0,
           182400.00, 182400.00, 1, 61
      FROM norda_ven.entidade en
     WHERE en.codigo_entidade = (SELECT min(codigo_entidade) FROM norda_ven.entidade WHERE uf = 'MS'
                                    AND tipo_entidade = 'J' AND codigo_entidade <> 900)
    RETURNING id_nota_fiscal, chave_acesso
), i AS (
    INSERT INTO norda_mat.item_nota_servico (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao,
        unidade_medida, cfop, cst_icms, quantidade, valor_unitario, total_item, valor_contabil, base_calculo_icms,
        aliquota_icms, valor_icms, valor_reducao_base_calculo, valor_fundersul)
    SELECT n.id_nota_fiscal, 1, p.codigo_produto, p.codigo_material, 'FRETE DE CARNE RESFRIADA', 'UN', 5353, '020', 1,
           182400.00, 182400.00, 182400.00, 60800.00, 12, 7296.00, 121600.00, 912.00
      FROM n CROSS JOIN (SELECT codigo_produto, codigo_material FROM norda_ven.produto ORDER BY codigo_produto LIMIT 1) p
    RETURNING id_nota_fiscal
)
INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida, chave_acesso, id_cidade_inicio, id_cidade_fim)
SELECT 1112, n.id_nota_fiscal, n.chave_acesso, 1, 2 FROM n;

-- A carrier's CT-e from São Paulo becomes due the rate difference of the state.
UPDATE norda_mat.item_entrada i
   SET base_calculo_icms_diferencial = i.total_item, aliquota_icms_diferencial = 5,
       diferencial_aliquota_icms = round(i.total_item * 0.05, 2), valor_icms_diferencial = round(i.total_item * 0.05, 2),
       cod_ajuste_difal = 'MS70000001'
 WHERE i.id_nota_fiscal = (SELECT min(n.id_nota_fiscal) FROM norda_nfe.nota_fiscal n
                            WHERE n.codigo_empresa = 1 AND n.tipo_documento = 0 AND n.modelo = '57' AND n.uf = 'SP'
                              AND n.data_saida_entrada >= '2023-12-01' AND n.data_saida_entrada < '2024-01-01');

-- Each CT-e: a plain observation and one its presumed-credit adjustment carries.
WITH c AS (
    SELECT n.id_nota_fiscal, n.tipo_documento
      FROM norda_nfe.nota_fiscal n
     WHERE n.codigo_empresa = 1 AND n.documento = '1112' AND n.modelo = '57' AND n.tipo_documento = 1
    UNION ALL
    SELECT n.id_nota_fiscal, n.tipo_documento
      FROM norda_nfe.nota_fiscal n
     WHERE n.id_nota_fiscal = (SELECT min(x.id_nota_fiscal) FROM norda_nfe.nota_fiscal x
                                WHERE x.codigo_empresa = 1 AND x.tipo_documento = 0 AND x.modelo = '57' AND x.uf = 'SP'
                                  AND x.data_saida_entrada >= '2023-12-01' AND x.data_saida_entrada < '2024-01-01')
), o AS (
    INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
    SELECT c.id_nota_fiscal, x.d
      FROM c CROSS JOIN LATERAL (VALUES (CASE c.tipo_documento WHEN 1 THEN 'FRETE DE CARNE RESFRIADA PARA DOURADOS'
                                                               ELSE 'FRETE DE INSUMOS DE SAO PAULO' END, 1),
                                        ('Portaria CAT 66/2018 - credito do frete', 2)) x(d, n)
     ORDER BY c.id_nota_fiscal, x.n
    RETURNING id_observacao_livro, id_nota_fiscal, descricao
)
INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,
                                          cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms,
                                          outros_valores)
SELECT a.id_apuracao_icms, o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS10990001', 'CAT 66 CREDITO DO FRETE',
       12, 1000.00, 120.00, 0
  FROM o
  JOIN norda_fis.apuracao_icms a ON a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01'
 WHERE o.descricao LIKE 'Portaria%';

-- IPI of 5% on the month's first two purchases from other states (its credit carried into 2024), a
-- debit and a credit entry of the month.
UPDATE norda_nfe.item_nota i
   SET cst_ipi = '00', base_calculo_ipi = i.total_item, aliquota_ipi = 5, valor_ipi = round(i.total_item * 0.05, 2)
 WHERE i.cfop = 2101
   AND i.id_nota_fiscal IN (SELECT DISTINCT n.id_nota_fiscal
                              FROM norda_nfe.nota_fiscal n JOIN norda_mat.item_entrada x USING (id_nota_fiscal)
                             WHERE n.codigo_empresa = 1 AND n.tipo_documento = 0 AND x.cfop = 2101
                               AND n.data_saida_entrada >= '2023-12-01' AND n.data_saida_entrada < '2024-01-01'
                             ORDER BY n.id_nota_fiscal LIMIT 2);
INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, data_final, ano, mes)
SELECT a.id_apuracao_icms, 1, a.data_inicial, a.data_final, a.ano, a.mes
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01';
INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor, observacao)
SELECT nextval('norda_fis.sq_apuracao_ipi_item'), a.id_apuracao_icms, h.id, h.valor, h.obs
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (40, 38.20, 'Ressarcimento de IPI de dezembro'), (41, 64.75, 'Crédito presumido de dezembro'))
            h (id, valor, obs)
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01'
 ORDER BY h.id;

-- The substitution due to the state of the month's first sale with ST, 95,40 of it paid outside the
-- assessment; the run keeps the row and computes its figures.
INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, id_tabela_obrigacao_icms,
                                        codigo_receita_efd, data_vencimento_recolher, valor_icms_extra_apuracao_st)
SELECT nextval('norda_fis.sq_apuracao_icms_st'), a.id_apuracao_icms, s.uf, 3, '100099', '2024-01-09', 95.40
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (SELECT n.uf FROM norda_nfe.nota_fiscal n JOIN norda_ven.item_saida_produto i USING (id_nota_fiscal)
              WHERE n.codigo_empresa = 1 AND i.valor_icms_st > 0
                AND n.data_emissao >= '2023-12-01' AND n.data_emissao < '2024-01-01'
              ORDER BY n.id_nota_fiscal LIMIT 1) s
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01';

-- The clerk's debit for a difference found in the inventory, with its court process and the
-- purchase of diesel it refers to; typed without an origin.
INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)
VALUES (54, 'OUTROS DEBITOS - DIFERENCA DE INVENTARIO', 'D', 0, 0, 1);
INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, codigo_ajuste,
                                          valor, observacao, origem, automatico)
SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, 54, 'MS000002', 186.30, NULL, NULL, 0
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01';
INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item,
                                                     documento_arrecadacao, numero_processo, origem_processo,
                                                     descricao, descricao_complementar)
SELECT 2312, i.id_apuracao_icms_item, NULL, '0812345-67.2023.8.12.0001', '1', 'ACAO DECLARATORIA',
       'DIFERENCA APURADA NO INVENTARIO DE 2023'
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01' AND i.id_historico_icms = 54;
INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item, id_entidade_emitente,
                                          numero_documento, tipo, serie, subserie, emissao, chave_acesso, modelo)
SELECT 2312, i.id_apuracao_icms_item,
       (SELECT min(codigo_entidade) FROM norda_ven.entidade WHERE uf = 'MS' AND tipo_entidade = 'J'
           AND codigo_entidade <> 900),
       45210, 'E', '1', '2', '2023-12-12', NULL, 1
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01' AND i.id_historico_icms = 54;
INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material, valor_ajuste)
VALUES (2312, 2312, 7012, 186.30);

-- The stock at the year's end, and the costs it is valued at.
INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)
VALUES (101, 7001, '2023-12-31', 1622.480), (101, 7002, '2023-12-31', 540.250), (101, 7003, '2023-12-31', 873.600),
       (101, 7012, '2023-12-31', 380), (102, 7001, '2023-12-31', 691.150), (102, 7005, '2023-12-31', 1184.300),
       (103, 7004, '2023-12-31', 1950), (101, 7011, '2023-12-31', 4600);
INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo)
VALUES ('G7001', '2023-12-01', 30.9570), ('G7002', '2023-12-01', 46.8810), ('G7003', '2023-12-01', 34.7200),
       ('G7004', '2023-12-01', 17.9915), ('G7005', '2023-12-01', 26.4300);
INSERT INTO norda_mat.custo_medio_material (codigo_material, codigo_empresa, data, custo)
VALUES (7001, 1, '2023-12-01', 30.40), (7001, 2, '2023-12-01', 30.65), (7012, 1, '2023-12-01', 1.85);

-- December's production: striploin deboned from hind and fore quarters with vacuum bags; picanha
-- and ribs deboned jointly (neither has a technical sheet); striploin reprocessed, weighing some
-- of its own cut; rump and eye of round made jointly by a processor, both closed on the 20th and
-- returned on one of the month's purchases.
INSERT INTO norda_pcp.grupo_materia_prima (codigo_grupo, codigo_produto) VALUES (1, 'G7001');
INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, situacao,
                                  data_fechamento, data_encerramento, operacao, origem, producao_conjunta,
                                  codigo_familia, codigo_produto)
VALUES (2301, 1, 1, '2023-12-04 07:00', 'A', '2023-12-05', '2023-12-05 17:00', 'P', 'M', 0, 1, NULL),
       (2302, 1, 1, '2023-12-11 07:00', 'A', '2023-12-12', '2023-12-12 16:00', 'P', 'M', 1, 1, NULL),
       (2303, 1, 1, '2023-12-18 07:00', 'A', '2023-12-19', '2023-12-19 15:00', 'R', 'M', 0, 1, NULL),
       (2304, 1, 3, '2023-12-13 07:00', 'A', '2023-12-20', '2023-12-20 11:00', 'P', 'B', 1, 1, NULL);
INSERT INTO norda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_produto, quantidade_produzida)
VALUES (23011, 2301, 'G7001', 380), (23021, 2302, 'G7002', 48), (23022, 2302, 'G7004', 150),
       (23031, 2303, 'G7001', 25), (23041, 2304, 'G7003', 90), (23042, 2304, 'G7005', 60);
INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, id_transformacao_produto,
                                    codigo_produto, codigo_almoxarifado, id_parametro_lote, especie_movimento,
                                    data_producao, peso, quantidade)
VALUES (92301, 2301, 23011, NULL, 'G7001', 101, 1, 'PRD', '2023-12-05 10:00', 380, 76),
       (92302, 2302, 23021, NULL, 'G7002', 101, 1, 'PRD', '2023-12-11 14:00', 48, 24),
       (92303, 2302, 23022, NULL, 'G7004', 101, 1, 'PRD', '2023-12-11 15:00', 150, 10),
       (92304, 2303, 23031, NULL, 'G7001', 101, NULL, 'REP', '2023-12-19 09:00', 25, 5);
INSERT INTO norda_pec.pesagem_desossa (id_pesagem_desossa, id_tabela_pcp, id_lote_entrada, codigo_produto,
                                       codigo_almoxarifado, data_movimento, peso, quantidade)
VALUES (2301, 2301, NULL, 'G7031', 101, '2023-12-04 09:00', 300, 3), (2302, 2301, NULL, 'G7032', 101, '2023-12-05 08:00', 160, 2),
       (2303, 2302, NULL, 'G7031', 101, '2023-12-11 09:00', 240, 2), (2304, 2303, NULL, 'G7031', 101, '2023-12-18 09:00', 30, 1),
       (2305, 2303, NULL, 'G7001', 101, '2023-12-18 10:00', 4, 1);
INSERT INTO norda_mat.requisicao (id_requisicao, id_tabela_pcp, codigo_produto, codigo_almoxarifado, data_atendimento)
VALUES (2301, 2301, 'G7001', 101, '2023-12-05 08:00'), (2302, 2302, 'G7002', 101, '2023-12-11 08:00'),
       (2303, 2303, 'G7001', 101, '2023-12-18 08:00');
INSERT INTO norda_mat.item_requisicao (id_item_requisicao, id_requisicao, codigo_material, quantidade_retirada)
VALUES (2301, 2301, 7011, 76), (2302, 2302, 7011, 34), (2303, 2303, 7011, 5);
INSERT INTO norda_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp, id_nota_fiscal, tipo_retorno)
SELECT 2304, min(n.id_nota_fiscal), 'A'
  FROM norda_nfe.nota_fiscal n
 WHERE n.codigo_empresa = 1 AND n.tipo_documento = 0 AND n.modelo = '55'
   AND n.data_saida_entrada >= '2023-12-20' AND n.data_saida_entrada < '2024-01-01';

-- The month's bank credits: a deposit typed at the bank and a settlement of a title and a cheque,
-- on the company's account with the Banco Central do Cerrado.
INSERT INTO norda_fin.agencia (codigo_agencia, nome, cnpj, endereco, bairro, id_cidade)
VALUES ('0451', 'BANCO CENTRAL DO CERRADO S.A. - AG CAMPO GRANDE', '07.237.373/0001-20', 'RUA 14 DE JULHO 1200',
        'CENTRO', 1);
INSERT INTO norda_fin.conta_bancaria (id_conta_bancaria, codigo_agencia, numero_conta) VALUES (1, '0451', '12345-6');
INSERT INTO norda_fin.especie_movimento (id_especie_movimento, descricao, tipo) VALUES (1, 'DEPOSITO', 'C');
INSERT INTO norda_fin.historico_bancario (id_historico_bancario, descricao) VALUES (1, 'RECEBIMENTO DE CLIENTES');
INSERT INTO norda_fis.empresa_historico_bancario_efd (codigo_empresa, id_historico_bancario) VALUES (1, 1);
INSERT INTO norda_fin.movimento_bancario (id_movimento_bancario, codigo_empresa, id_conta_bancaria,
                                          id_especie_movimento, id_historico_bancario, data_movimento, origem, valor)
VALUES (1, 1, 1, 1, 1, '2023-12-07', 'B', 12500.00), (2, 1, 1, 1, 1, '2023-12-18', 'R', 8420.35);
INSERT INTO norda_fin.movimento_bancario_recebimento (id_movimento_bancario_recebimento, id_movimento_bancario,
                                                      tipo, valor_bruto)
VALUES (1, 2, 'T', 6000.00), (2, 2, 'C', 2450.35);
