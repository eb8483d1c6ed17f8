-- Block K of December 2016 to 2020 of the Mato Grosso do Sul plant, complete (an industry of
-- division 10 of a revenue above R$ 300 million keeps it from 2016 on): the stock of the month's end
-- (K200, from 89_inventario_2016_2020.sql) and the month's deboning order (K230) of striploin from
-- hind and fore quarters weighed into it over two days, with the vacuum bags it took (K235). The
-- striploin's technical sheet is its packing, a vacuum bag per 5 kg (0210), which those layouts ask
-- of a product whose consumption K235 reports. The order's figures grow a little from year to year.
UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1, tipo_doc_bloco_k = 0, bloco_k_completo = 0
 WHERE codigo_empresa = 1 AND mes = 12 AND ano BETWEEN 2016 AND 2020;

INSERT INTO norda_pcp.ficha_tecnica (id_ficha_tecnica, descricao) VALUES (1, 'CONTRAFILE EMBALADO A VACUO');
INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, codigo_material, quantidade,
                                          unidade_medida, tipo)
VALUES (1, 1, 7011, 0.2, 'UN', 'I');
UPDATE norda_ven.produto SET id_ficha_tecnica = 1 WHERE codigo_produto = 'G7001';

INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, situacao,
                                  data_fechamento, data_encerramento, operacao, origem, producao_conjunta,
                                  codigo_familia, codigo_produto)
SELECT a * 10 + 1, 1, 1, make_timestamp(a, 12, 5, 7, 0, 0), 'A', make_date(a, 12, 6), make_timestamp(a, 12, 6, 17, 0, 0),
       'P', 'M', 0, 1, NULL
  FROM generate_series(2016, 2020) AS a;
INSERT INTO norda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_produto, quantidade_produzida)
SELECT a * 100 + 11, a * 10 + 1, 'G7001', 340 + 10 * (a - 2016) FROM generate_series(2016, 2020) AS a;
INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,
                                    codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso,
                                    quantidade)
SELECT a * 100 + 11, a * 10 + 1, a * 100 + 11, 'G7001', 101, 1, 'PRD', make_timestamp(a, 12, 6, 10, 0, 0),
       340 + 10 * (a - 2016), (340 + 10 * (a - 2016)) / 5
  FROM generate_series(2016, 2020) AS a;
INSERT INTO norda_pec.pesagem_desossa (id_pesagem_desossa, id_tabela_pcp, id_lote_entrada, codigo_produto,
                                       codigo_almoxarifado, data_movimento, peso, quantidade)
SELECT a * 10 + q.n, a * 10 + 1, NULL, q.produto, 101, make_timestamp(a, 12, 4 + q.n, q.hora, 0, 0),
       q.peso + q.acrescimo * (a - 2016), q.pecas
  FROM generate_series(2016, 2020) AS a,
       (VALUES (1, 'G7031', 9, 270, 8, 3), (2, 'G7032', 8, 140, 4, 2)) AS q (n, produto, hora, peso, acrescimo, pecas);
INSERT INTO norda_mat.requisicao (id_requisicao, id_tabela_pcp, codigo_produto, codigo_almoxarifado, data_atendimento)
SELECT a * 10 + 1, a * 10 + 1, 'G7001', 101, make_timestamp(a, 12, 6, 8, 0, 0) FROM generate_series(2016, 2020) AS a;
INSERT INTO norda_mat.item_requisicao (id_item_requisicao, id_requisicao, codigo_material, quantidade_retirada)
SELECT a * 10 + 1, a * 10 + 1, 7011, (340 + 10 * (a - 2016)) / 5 FROM generate_series(2016, 2020) AS a;
