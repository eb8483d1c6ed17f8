-- The stock of company 1 counted at the end of December 2009, which the 2009 file's inventory lists
-- (the items the clerk selects in the exporter): the beef cuts in cold room 1, the ribs in the
-- tanner's store and the salt, with the products' costs of the month. The system's stock of the
-- years after starts at the end of 2015: the balances of 2009 are closed on the first day of 2010,
-- so no later month reads them (2010's inventory is the one the clerk stored).
INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)
VALUES (101, 7001, '2009-12-28', 1180.250), (101, 7002, '2009-12-28', 395.400), (101, 7003, '2009-12-28', 640.000),
       (101, 7012, '2009-12-28', 260), (103, 7004, '2009-12-28', 1420),
       (101, 7001, '2010-01-01', 0), (101, 7002, '2010-01-01', 0), (101, 7003, '2010-01-01', 0),
       (101, 7012, '2010-01-01', 0), (103, 7004, '2010-01-01', 0);
INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo)
VALUES ('G7001', '2009-12-01', 14.8750), ('G7002', '2009-12-01', 22.9030), ('G7003', '2009-12-01', 16.7420),
       ('G7004', '2009-12-01', 8.4120);
