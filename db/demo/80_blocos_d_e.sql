-- What blocks D and E of the EFD file of November 2024 show beside the generated month's notes: a
-- CT-e the main establishment issued for a freight to São Paulo (with its CT-e row), a telephone
-- bill, the EFD codes of the month's entries with an automatic DIFAL credit and a FUNDERSUL entry
-- with the due date the clerk moved, the substitution due to São Paulo with two entries, the DIFAL
-- and poverty fund of São Paulo's consumers with an entry and the IPI of the month with a credit.

-- The EFD adjustment codes of the entries every month of the main establishment carries.
UPDATE norda_fis.apuracao_icms_item i
   SET codigo_ajuste = CASE i.id_historico_icms WHEN 23 THEN 'MS020009' WHEN 24 THEN 'MS020003'
                                                WHEN 25 THEN 'MS000010' ELSE 'MS010009' END
  FROM norda_fis.apuracao_icms a
 WHERE a.id_apuracao_icms = i.id_apuracao_icms AND a.codigo_empresa = 1 AND i.id_historico_icms IN (23, 24, 25, 26)
   AND i.codigo_ajuste IS NULL;

INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)
VALUES (50, 'CREDITO DO DIFERENCIAL DE ALIQUOTA DAS ENTRADAS', 'C', 0, 0, 1),
       (51, 'ICMS ST - OUTROS DEBITOS', 'D', 0, 0, 1),
       (52, 'ICMS ST - OUTROS CREDITOS', 'C', 0, 0, 1),
       (53, 'DIFAL - OUTROS DEBITOS', 'D', 0, 0, 1);

UPDATE norda_fis.apuracao_icms SET data_vencimento_recolher = '2024-12-10'
 WHERE codigo_empresa = 1 AND data_inicial = '2024-11-01';
INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, codigo_ajuste,
                                          valor, observacao, origem, automatico, tipo_ajuste, data_vencimento)
SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, h.id, h.ajuste, h.valor, NULL, h.origem, 1,
       h.tipo, h.vencimento
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (50, 'MS020005', 186.40, 'M', 'DA', NULL::timestamp),
                    (31, 'MS050002', 2110.75, 'U', NULL, timestamp '2024-12-15')) h (id, ajuste, valor, origem, tipo, vencimento)
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01'
 ORDER BY h.id;

-- São Paulo's substitution and DIFAL of the month, typed before the run (the run keeps the rows, their
-- payment data and entries, and computes their figures): two entries of the substitution and one of
-- DIFAL, and the month's IPI with a presumed credit.
INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, id_tabela_obrigacao_icms,
                                        codigo_receita_efd, data_vencimento_recolher)
SELECT nextval('norda_fis.sq_apuracao_icms_st'), a.id_apuracao_icms, 'SP', 3, '100099', '2024-12-09'
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01';
INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st, id_historico_icms,
                                             codigo_ajuste, valor)
SELECT nextval('norda_fis.sq_apuracao_icms_st_item'), st.id_apuracao_icms_st, h.id, h.ajuste, h.valor
  FROM norda_fis.apuracao_icms_st st
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = st.id_apuracao_icms
 CROSS JOIN (VALUES (51, 'SP100001', 120.00), (52, 'SP120001', 60.00)) h (id, ajuste, valor)
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01'
 ORDER BY h.id;
INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem, id_tabela_obrigacao_icms,
                                      codigo_receita_efd, data_vencimento_recolher)
SELECT nextval('norda_fis.sq_apuracao_difal'), a.id_apuracao_icms, 'SP', d.origem, 2, d.receita, '2024-12-09'
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES ('D', '100102'), ('F', '100129')) d (origem, receita)
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01';
-- DIFAL's own code: third character 2 (DIFAL/FCP), fourth 0 (other debits), fifth 0 (DIFAL).
INSERT INTO norda_fis.apuracao_difal_item (id_apuracao_difal_item, id_apuracao_difal, id_historico_icms, codigo_ajuste,
                                           valor)
SELECT nextval('norda_fis.sq_apuracao_difal_item'), d.id_apuracao_difal, 53, 'SP200001', 15.00
  FROM norda_fis.apuracao_difal d
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = d.id_apuracao_icms
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01' AND d.origem = 'D';

INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, data_final, ano, mes)
SELECT a.id_apuracao_icms, 1, a.data_inicial, a.data_final, a.ano, a.mes
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01'
ON CONFLICT DO NOTHING;
INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor, observacao)
SELECT nextval('norda_fis.sq_apuracao_ipi_item'), a.id_apuracao_icms, 41, 71.50, 'Crédito presumido de novembro'
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-11-01';

-- The CT-e of a freight from Campo Grande to São Paulo and the telephone bill of the month, each naming
-- its participant by the CNPJ and registration of its record.
WITH d (modelo, tipo, numero, serie, dia, valor, cfop) AS (
    VALUES ('57', 1, '1207', '1', 12, 2650.00, 6353), ('22', 0, '88112233', 'UN', 8, 412.90, 1303)
), n AS (
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                       chave_acesso, codigo_status_sefaz, forma_pagamento, modalidade_frete,
                                       valor_total, total_produtos)
    SELECT 1, d.tipo, CASE d.tipo WHEN 1 THEN 0 ELSE 1 END, d.modelo, CASE d.modelo WHEN '57' THEN 'CTE' ELSE 'NFST' END,
           d.serie, d.numero, timestamp '2024-11-01' + (d.dia - 1) * interval '1 day',
           timestamp '2024-11-01' + (d.dia - 1) * interval '1 day', en.codigo_entidade, en.uf, en.cpf_cnpj,
           en.rg_inscricao,
           CASE WHEN d.modelo = '57' THEN demo.chave_acesso('MS', timestamp '2024-11-12', '47391258000120', '57', '1', '1207') END,
           CASE WHEN d.modelo = '57' THEN 100 END, 0, CASE WHEN d.modelo = '57' THEN 0 ELSE 9 END, d.valor, d.valor
      FROM d
      JOIN norda_ven.entidade en
        ON en.codigo_entidade = (SELECT min(codigo_entidade) FROM norda_ven.entidade
                                  WHERE uf = CASE d.tipo WHEN 1 THEN 'SP' ELSE 'MS' END
                                    AND tipo_entidade = 'J' AND codigo_entidade <> 900)
    RETURNING id_nota_fiscal, modelo
), i AS (
    INSERT INTO norda_mat.item_nota_servico (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao,
        unidade_medida, cfop, cst_icms, quantidade, valor_unitario, total_item, valor_contabil, base_calculo_icms,
        aliquota_icms, valor_icms)
    SELECT n.id_nota_fiscal, 1, p.codigo_produto, p.codigo_material, 'FRETE DE CARNE RESFRIADA', 'UN', d.cfop, '000', 1,
           d.valor, d.valor, d.valor, d.valor, 12, round(d.valor * 0.12, 2)
      FROM n JOIN d ON d.modelo = n.modelo
     CROSS JOIN (SELECT codigo_produto, codigo_material FROM norda_ven.produto ORDER BY codigo_produto LIMIT 1) p
     WHERE n.modelo = '57'
    RETURNING id_nota_fiscal
), c AS (
    INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida, chave_acesso, id_cidade_inicio, id_cidade_fim)
    SELECT 1207, n.id_nota_fiscal, demo.chave_acesso('MS', timestamp '2024-11-12', '47391258000120', '57', '1', '1207'), 1, 6
      FROM n WHERE n.modelo = '57'
)
INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_material, descricao, unidade_medida, cfop,
    cst_icms, quantidade, valor_unitario, total_item, valor_contabil, base_calculo_icms, aliquota_icms, valor_icms,
    cod_cta_item)
SELECT n.id_nota_fiscal, 1, (SELECT min(codigo_material) FROM norda_mat.material), 'SERVICO DE TELEFONIA', 'UN',
       d.cfop, '000', 1, d.valor, d.valor, d.valor, d.valor, 17, round(d.valor * 0.17, 2), '3.2.05.001'
  FROM n JOIN d ON d.modelo = n.modelo
 WHERE n.modelo = '22';
