-- What the GIA of the demo months reads beyond the notes: the companies' GIA program version and
-- postal code, the GIA codes of the São Paulo cities, adjustment codes of the GIA with their items
-- (São Paulo's last month also with reimbursement rows) and an export of that month.
UPDATE norda_fis.empresa SET versao_front_end = '2.2.4', cep = '01310000', fone = '(11)3251-4400'
 WHERE codigo_empresa = 3;
UPDATE norda_fis.empresa SET versao_front_end = '1.0', cep = '79002000', fone = '(67)3321-5500'
 WHERE codigo_empresa IN (1, 2);
UPDATE norda_fin.cidade SET codigo_gia = '10090' WHERE nome = 'SAO PAULO' AND uf = 'SP';
UPDATE norda_fin.cidade SET codigo_gia = '02437' WHERE nome = 'CAMPINAS' AND uf = 'SP';

INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, descricao_fundamentacao_legal,
                                      tipo, estorno, extra_apuracao, efd_gia)
VALUES (20, 'OUTROS CREDITOS - ENERGIA ELETRICA CONSUMIDA NA INDUSTRIALIZACAO', '2.99', 'ART. 66, II, DO RICMS/SP',
        'C', 0, 0, 1),
       (21, 'RESSARCIMENTO DE ICMS RETIDO POR SUBSTITUICAO TRIBUTARIA', '2.18', 'ART. 269 DO RICMS/SP', 'C', 0, 0, 1),
       (22, 'ESTORNO DE CREDITO - SAIDAS ISENTAS', '1.01', 'ART. 67 DO RICMS/SP', 'D', 0, 0, 1),
       (23, 'CREDITO OUTORGADO DE CARNES', '12.01', NULL, 'C', 0, 0, 1),
       (24, 'CREDITO DO ICMS SOBRE FRETE', '3.02', NULL, 'C', 0, 0, 1),
       (25, 'OUTROS DEBITOS - DIFERENCA DE ALIQUOTA', '0.10', NULL, 'D', 0, 0, 1),
       (26, 'ESTORNO DE CREDITO OUTORGADO', '12.09', NULL, 'C', 1, 0, 1);

-- Every month of the Mato Grosso do Sul company: two credit codes for the 51 lines and a debit.
INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor)
SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, h.id, round(h.base + 37 * a.mes, 2)
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (23, 18450.00), (24, 2310.40), (25, 960.15), (26, 120.00)) h (id, base)
 WHERE a.codigo_empresa = 1
 ORDER BY a.id_apuracao_icms, h.id;

-- São Paulo's December: other credits, a reimbursement with its four tables and a debit, each with
-- the code of São Paulo's table of adjustments its EFD file reports it under (the other hypotheses of
-- other credits, and of other debits).
INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                          codigo_ajuste)
SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, h.id, h.valor, h.ajuste
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (20, 1250.00, 'SP020799'), (21, 3400.00, 'SP020799'), (22, 415.30, 'SP000299'))
       h (id, valor, ajuste)
 WHERE a.codigo_empresa = 3 AND a.data_inicial = '2024-12-01'
 ORDER BY h.id;
INSERT INTO norda_fis.ressarcimento (id_apuracao_icms_item, tipo_tabela, ie, nota_fiscal, codigo_autorizacao, valor)
SELECT i.id_apuracao_icms_item, r.tipo, r.ie, r.nota, r.autorizacao, r.valor
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
 CROSS JOIN (VALUES ('Q25', '110.042.490.114', 4512, NULL, 1700.00), ('Q26', '110.042.490.114', 4530, NULL, 900.00),
                    ('Q27', '206.011.823.110', 88, NULL, 400.00), ('Q28', NULL, NULL, 'RES-2024-0091', 400.00))
       r (tipo, ie, nota, autorizacao, valor)
 WHERE a.codigo_empresa = 3 AND a.data_inicial = '2024-12-01' AND i.id_historico_icms = 21;

-- December's purchases of São Paulo suppliers in the capital are producers' notes (DIPAM 11).
UPDATE norda_nfe.nota_fiscal n SET origem = 'FE'
  FROM norda_ven.entidade e
 WHERE e.codigo_entidade = n.id_entidade AND n.codigo_empresa = 3 AND n.tipo_documento = 0
   AND n.data_saida_entrada >= '2024-12-01' AND n.data_saida_entrada < '2025-01-01' AND e.uf = 'SP'
   AND n.id_nota_fiscal % 3 = 0;

-- An export of December: one order billed on the month's first sale, one invoice, two containers.
INSERT INTO norda_fin.indice (codigo_indice, descricao) VALUES (1, 'DOLAR AMERICANO');
INSERT INTO norda_ven.ordem_venda (id_ordem_venda, codigo_moeda, id_nota_fiscal, situacao)
SELECT 1, 1, MIN(n.id_nota_fiscal), 'F'
  FROM norda_nfe.nota_fiscal n
 WHERE n.codigo_empresa = 3 AND n.tipo_documento = 1 AND n.data_emissao >= '2024-12-01'
   AND n.data_emissao < '2025-01-01' AND n.cancelada = 0 AND n.codigo_status_sefaz = 100;
INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_declaracao_exp, data_bl)
VALUES (1, 3, '2024/1187430-2', '2241187430', '2024-12-18');
INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao, numero_re)
VALUES (1, 1, 1, 'A', NULL), (2, 1, 1, 'A', '2024/1187431-0');
INSERT INTO norda_ven.container_produto (id_container_produto, id_container, id_ordem_venda, numero_re)
VALUES (1, 1, 1, NULL), (2, 2, 1, NULL);
