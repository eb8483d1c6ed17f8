-- The stock at the ends of 2016 to 2020 of the Mato Grosso do Sul plant, which block K's K200 reports
-- and the 3.0.1 and 3.0.3 windows load into their inventory grids: beef in the plant's cold rooms (the
-- second one, CAMARA FRIA 2, since 2019), the tanner's ribs in its store, salt; and the costs the stock
-- of 2019 and 2020 is valued at. From 2021 on the stock of those rooms is the later years' own
-- (nothing left from 2020).
INSERT INTO norda_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa, terceiros, id_entidade)
VALUES (104, 'CAMARA FRIA 2', 1, 0, NULL);
INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material)
VALUES (104, 7001), (104, 7005);
INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)
SELECT s.almoxarifado, s.material, make_date(a, 12, 28), round(s.quantidade * (1 + (a - 2019) * 0.08), 3)
  FROM generate_series(2016, 2020) AS a,
       (VALUES (101, 7001, 1480.250), (101, 7002, 498.400), (101, 7003, 812.750), (101, 7012, 350),
               (104, 7001, 622.500), (104, 7005, 1045.200), (103, 7004, 1760)) AS s(almoxarifado, material, quantidade)
 WHERE s.almoxarifado <> 104 OR a >= 2019
UNION ALL
SELECT s.almoxarifado, s.material, date '2021-01-02', 0
  FROM (VALUES (101, 7001), (101, 7002), (101, 7003), (101, 7012), (104, 7001), (104, 7005), (103, 7004))
       AS s(almoxarifado, material);
INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo)
SELECT c.produto, make_date(a, 12, 1), round(c.custo * (1 + (a - 2019) * 0.05), 4)
  FROM generate_series(2019, 2020) AS a,
       (VALUES ('G7001', 27.8540), ('G7002', 42.1130), ('G7003', 31.0675), ('G7004', 15.9820), ('G7005', 23.6410))
       AS c(produto, custo);
INSERT INTO norda_mat.custo_medio_material (codigo_material, codigo_empresa, data, custo)
VALUES (7012, 1, '2019-12-01', 1.62), (7012, 1, '2020-12-01', 1.71);
