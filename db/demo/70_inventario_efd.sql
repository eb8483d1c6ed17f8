-- Block H of the demo company: the families the inventory prints, the cold rooms of both
-- establishments and the store of a tanner who keeps ribs for the company, their stock at the end
-- of November 2024 and the products' costs; the price tables of the stock.
INSERT INTO norda_mat.familia (codigo_familia, descricao, imprime_inventario)
VALUES (1, 'CARNES BOVINAS', 1), (2, 'INSUMOS', 1), (3, 'EMBALAGENS', 0);
UPDATE norda_mat.material SET tipo_material = 'P', codigo_familia = 1
 WHERE codigo_material IN (SELECT codigo_material FROM norda_ven.produto);
UPDATE norda_mat.material SET tipo_material = 'M', codigo_familia = 2, custo_mercado = 1.90
 WHERE codigo_material = 7012;
UPDATE norda_mat.material SET tipo_material = 'M', codigo_familia = 3 WHERE codigo_material = 7011;

INSERT INTO norda_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa, terceiros, id_entidade)
VALUES (101, 'CAMARA FRIA 1', 1, 0, NULL), (102, 'CAMARA FRIA DESOSSA', 2, 0, NULL),
       (103, 'ARMAZEM CURTUME PANTANEIRO', 1, 1, 6101);
INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material)
VALUES (101, 7001), (101, 7002), (101, 7003), (101, 7012), (102, 7001), (102, 7005), (103, 7004), (101, 7011);
INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)
VALUES (101, 7001, '2024-11-30', 1840.350), (101, 7002, '2024-11-30', 612.800), (101, 7003, '2024-11-30', 955.125),
       (101, 7012, '2024-11-30', 420), (102, 7001, '2024-11-30', 733.400), (102, 7005, '2024-11-30', 1290.600),
       (103, 7004, '2024-11-30', 2100), (101, 7011, '2024-11-30', 5000);
INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo)
VALUES ('G7001', '2024-11-01', 32.4815), ('G7002', '2024-11-01', 48.9020), ('G7003', '2024-11-01', 36.1250),
       ('G7004', '2024-11-01', 18.7340), ('G7005', '2024-11-01', 27.5500);
INSERT INTO norda_mat.custo_medio_material (codigo_material, codigo_empresa, data, custo)
VALUES (7001, 1, '2024-11-01', 31.90), (7001, 2, '2024-11-01', 32.05), (7012, 1, '2024-11-01', 0);
INSERT INTO norda_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, cancelado)
VALUES (1, 10, 'ESTOQUE - PRECO DE CUSTO', 0), (2, 11, 'ESTOQUE 2023', 1);
