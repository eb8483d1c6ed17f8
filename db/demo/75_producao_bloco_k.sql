-- Block K of the demo company's November 2024: the plant's production month. Ten head slaughtered
-- on the 4th and their carcasses quartered; hind and fore quarters deboned into striploin with
-- vacuum bags; rump cap and ribs cut jointly; a curing order still open at the month's end with the
-- salt it took; beef reprocessed; rump made into striploin; eye of round made by a processor.
INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_classificacao_fiscal, id_tipo_item_efd,
                                codigo_genero, tipo_material, codigo_familia)
SELECT v.codigo, v.nome, 'KG', m.id_classificacao_fiscal, v.tipo, m.codigo_genero, 'P', 1
  FROM norda_mat.material m,
       (VALUES (7031, 'QUARTO TRASEIRO BOVINO', 3), (7032, 'QUARTO DIANTEIRO BOVINO', 3),
               (7033, 'CARCACA BOVINA', 3), (7034, 'BOVINO PARA ABATE', 1)) AS v (codigo, nome, tipo)
 WHERE m.codigo_material = 7001;
INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, descricao_faturamento,
                               id_classificacao_fiscal, data_criacao)
SELECT 'G' || m.codigo_material, m.codigo_material, m.nome, m.nome, m.id_classificacao_fiscal, timestamp '2024-01-02'
  FROM norda_mat.material m WHERE m.codigo_material BETWEEN 7031 AND 7034;

INSERT INTO norda_pcp.familia (codigo_familia, descricao, ordem_custo) VALUES (1, 'BOVINOS', 7), (2, 'CARCACAS', 3);
INSERT INTO norda_pcp.grupo_produto (codigo_grupo, descricao, codigo_familia, apuracao_rendimento)
VALUES (1, 'CORTES BOVINOS', 1, 'P'), (2, 'QUARTOS', 1, 'N'), (3, 'CORTES NOBRES', 1, NULL), (4, 'CARCACAS', 2, 'N');
UPDATE norda_ven.produto SET codigo_grupo = CASE
    WHEN codigo_produto IN ('G7001', 'G7003', 'G7005') THEN 1
    WHEN codigo_produto IN ('G7031', 'G7032') THEN 2
    WHEN codigo_produto IN ('G7002', 'G7004') THEN 3
    WHEN codigo_produto = 'G7033' THEN 4 END;
INSERT INTO norda_pcp.grupo_materia_prima (codigo_grupo, codigo_produto)
VALUES (1, 'G7031'), (1, 'G7032'), (1, 'G7034'), (3, 'G7031');

UPDATE norda_pcp.linha_producao SET codigo_empresa = 1, tipo_processo = CASE id_linha_producao WHEN 1 THEN 'D' ELSE 'C' END;
INSERT INTO norda_pcp.linha_producao (id_linha_producao, descricao, dias_producao, tipo_processo, codigo_empresa)
VALUES (3, 'BENEFICIAMENTO EM TERCEIROS', 10, 'B', 1);
INSERT INTO norda_pcp.parametro_lote (id_parametro_lote, origem, rendimento, sobra_producao)
VALUES (1, 'M', 1, 0), (2, 'P', 1, 1);

INSERT INTO norda_pec.especie (id_especie, descricao, codigo_material_recebimento, codigo_produto)
VALUES (1, 'BOVINO', 7034, 'G7033') ON CONFLICT (id_especie) DO UPDATE SET codigo_produto = 'G7033';
INSERT INTO norda_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao) VALUES (9101, 1, 1);
INSERT INTO norda_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data_abate, data_encerramento,
                                  usuario_encerramento)
VALUES (9101, 9101, '2024-11-04', '2024-11-04 19:30', 'ANA.FISCAL');
INSERT INTO norda_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie, peso1, peso2)
SELECT 9100 + n, 9101, 1, 124 + n, 122 + n FROM generate_series(1, 10) n;

INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, situacao,
                                  data_fechamento, data_encerramento, operacao, origem, producao_conjunta,
                                  codigo_familia, codigo_produto)
VALUES (3102, 1, 1, '2024-11-04 05:00', 'A', '2024-11-04', '2024-11-04 20:00', 'P', 'M', 0, 1, NULL),
       (3101, 1, 1, '2024-11-04 07:00', 'A', '2024-11-05', '2024-11-05 17:00', 'P', 'M', 0, 1, NULL),
       (3103, 1, 1, '2024-11-12 07:00', 'A', '2024-11-13', '2024-11-13 16:00', 'P', 'M', 1, 1, NULL),
       (3104, 1, 2, '2024-11-27 07:00', 'A', NULL, NULL, 'P', 'M', 0, 1, NULL),
       (3105, 1, 3, '2024-11-11 07:00', 'A', '2024-11-19', '2024-11-19 11:00', 'P', 'B', 0, 1, NULL),
       (3106, 1, 1, '2024-11-25 07:00', 'A', '2024-11-26', '2024-11-26 15:00', 'R', 'M', 0, 1, NULL);
INSERT INTO norda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_produto, quantidade_produzida)
VALUES (31011, 3101, 'G7001', 420), (31021, 3102, 'G7031', 1150), (31031, 3103, 'G7002', 64),
       (31032, 3103, 'G7004', 210), (31041, 3104, 'G7005', 90), (31051, 3105, 'G7003', 500),
       (31061, 3106, 'G7001', 35);
INSERT INTO norda_pcp.transformacao_produto (id_transformacao_produto, produto_origem, produto_destino,
                                             data_fechamento)
VALUES (1, 'G7003', 'G7001', '2024-11-22 16:00');
INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, id_transformacao_produto,
                                    codigo_produto, codigo_almoxarifado, id_parametro_lote, especie_movimento,
                                    data_producao, peso, quantidade)
VALUES (91011, 3101, 31011, NULL, 'G7001', 101, 1, 'PRD', '2024-11-05 10:00', 420, 84),
       (91031, 3103, 31031, NULL, 'G7002', 101, 1, 'PRD', '2024-11-12 14:00', 64, 32),
       (91032, 3103, 31032, NULL, 'G7004', 101, 1, 'PRD', '2024-11-12 15:00', 210, 14),
       (91041, 3104, 31041, NULL, 'G7005', 101, 1, 'PRD', '2024-11-28 11:00', 90, 6),
       (91042, 3104, 31041, NULL, 'G7005', 101, 2, 'SOB', '2024-11-29 10:00', 4.5, 1),
       (91061, 3106, 31061, NULL, 'G7001', 101, NULL, 'REP', '2024-11-26 09:00', 35, 7),
       (91071, NULL, NULL, 1, 'G7001', 101, NULL, 'TRF', '2024-11-22 16:00', 8, 2);
-- The hind quarters hung from each carcass, one lot each.
INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,
                                    codigo_almoxarifado, especie_movimento, data_producao, peso, quantidade)
SELECT 91020 + n, 3102, 31021, 'G7031', 101, 'PRD', timestamp '2024-11-04 16:00', 115, 2 FROM generate_series(1, 10) n;
INSERT INTO norda_pcp.quarteio (id_quarteio, id_carcaca_pesagem, id_lote_entrada)
SELECT 9100 + n, 9100 + n, 91020 + n FROM generate_series(1, 10) n;
INSERT INTO norda_pec.pesagem_desossa (id_pesagem_desossa, id_tabela_pcp, id_lote_entrada, codigo_produto,
                                       codigo_almoxarifado, data_movimento, peso, quantidade)
VALUES (1, 3101, NULL, 'G7031', 101, '2024-11-04 09:00', 380, 4), (2, 3101, NULL, 'G7032', 101, '2024-11-05 08:00', 220, 4),
       (3, 3103, NULL, 'G7031', 101, '2024-11-12 09:00', 300, 3), (4, 3104, 91042, 'G7005', 101, '2024-11-29 10:00', 4.5, 1),
       (5, 3106, NULL, 'G7031', 101, '2024-11-25 09:00', 40, 1);
INSERT INTO norda_mat.requisicao (id_requisicao, id_tabela_pcp, codigo_produto, codigo_almoxarifado, data_atendimento)
VALUES (1, 3101, 'G7001', 101, '2024-11-05 08:00'), (2, 3104, 'G7005', 101, '2024-11-28 08:00'),
       (3, 3103, 'G7002', 101, '2024-11-12 08:00');
INSERT INTO norda_mat.item_requisicao (id_item_requisicao, id_requisicao, codigo_material, quantidade_retirada)
VALUES (1, 1, 7011, 84), (2, 2, 7012, 15), (3, 3, 7011, 46);
