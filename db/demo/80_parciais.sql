-- February 2025 of the Mato Grosso do Sul group, still open and split in two partial assessments
-- (1 to 15 and 16 to 28): its documents, the presumed credit of its sales of meat, a typed entry in
-- each half, the payment data of the first half and of the states its run will find, and the payable
-- title the first half's tax generated.
SELECT sum(g.itens) FROM demo.gera_mes(1, date '2025-02-01', 320) g;
SELECT sum(g.itens) FROM demo.gera_mes(2, date '2025-02-01', 130) g;
UPDATE norda_ven.item_saida_produto i
   SET id_historico_cred_presumido = 11, aliquota_credito_presumido = 7, base_credito_presumido = i.base_calculo_icms,
       valor_credito_presumido = round(i.base_calculo_icms * 0.07, 2), cod_ajuste_credito_presumido = 'MS10000001'
  FROM norda_nfe.nota_fiscal n
 WHERE n.id_nota_fiscal = i.id_nota_fiscal AND n.codigo_empresa IN (1, 2) AND i.cfop = 5101
   AND n.data_emissao >= date '2025-02-01';
INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
SELECT DISTINCT n.id_nota_fiscal, 'CREDITO PRESUMIDO DE 7% NAS SAIDAS INTERNAS DE CARNE'
  FROM norda_nfe.nota_fiscal n
  JOIN norda_ven.item_saida_produto i ON i.id_nota_fiscal = n.id_nota_fiscal
 WHERE n.codigo_empresa IN (1, 2) AND i.valor_credito_presumido > 0 AND n.data_emissao >= date '2025-02-01'
   AND NOT EXISTS (SELECT 1 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = n.id_nota_fiscal)
 ORDER BY n.id_nota_fiscal;

INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher,
    gera_bloco_1400, gera_bloco_k, tipo_doc_bloco_k, bloco_k_completo, utiliza_data_averbacao_1100,
    considera_nota_cancelada_1100, gera_registro_c197, saida_credito_registro_e110, saida_registro_e111,
    devolucao_saida_debito_e110, devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
SELECT nextval('norda_fis.sq_apuracao_icms'), 1, 'P', p.inicio, p.fim, 2025, 2, 0,
       0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', CASE WHEN p.n = 0 THEN 900 END,
       CASE WHEN p.n < 2 THEN 1 END, CASE WHEN p.n < 2 THEN '310' END,
       CASE WHEN p.n < 2 THEN timestamp '2025-03-10' END,
       1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 10
  FROM (VALUES (0, timestamp '2025-02-01', timestamp '2025-02-28'),
               (1, timestamp '2025-02-01', timestamp '2025-02-15'),
               (2, timestamp '2025-02-16', timestamp '2025-02-28')) AS p(n, inicio, fim)
 ORDER BY p.n;
INSERT INTO norda_fis.relacionamento_apuracao_icms (id_apuracao_icms_principal, id_apuracao_icms_parcial)
SELECT m.id_apuracao_icms, h.id_apuracao_icms
  FROM norda_fis.apuracao_icms m
  JOIN norda_fis.apuracao_icms h ON h.codigo_empresa = m.codigo_empresa AND h.ano = m.ano AND h.mes = m.mes
                                AND h.id_apuracao_icms > m.id_apuracao_icms
 WHERE m.codigo_empresa = 1 AND m.data_inicial = timestamp '2025-02-01' AND m.data_final = timestamp '2025-02-28'
 ORDER BY h.id_apuracao_icms;

-- The energy consumed in the first half's industrialisation, the rate difference of the second half.
INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                          observacao, origem, automatico)
SELECT nextval('norda_fis.sq_apuracao_icms_item'), r.id_apuracao_icms_parcial, e.historico, e.valor, e.observacao,
       'M', 0
  FROM norda_fis.relacionamento_apuracao_icms r
  JOIN norda_fis.apuracao_icms h ON h.id_apuracao_icms = r.id_apuracao_icms_parcial
  JOIN (VALUES (1, 20, 2380.00, 'ENERGIA ELETRICA DA INDUSTRIALIZACAO 01 A 15/02'),
               (16, 25, 640.25, 'DIFERENCA DE ALIQUOTA DO MATERIAL DE USO E CONSUMO 16 A 28/02'))
       AS e(dia, historico, valor, observacao) ON e.dia = extract(day FROM h.data_inicial)
 WHERE h.ano = 2025 AND h.mes = 2 AND h.codigo_empresa = 1
 ORDER BY h.data_inicial;

-- The first half's states, typed before its run: the run keeps the rows and their payment data.
INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, id_tabela_obrigacao_icms,
                                        codigo_receita_efd, data_vencimento_recolher)
SELECT nextval('norda_fis.sq_apuracao_icms_st'), h.id_apuracao_icms, u.uf, 3, '100099', timestamp '2025-03-09'
  FROM norda_fis.apuracao_icms h, (VALUES ('PR'), ('SP')) AS u(uf)
 WHERE h.codigo_empresa = 1 AND h.data_inicial = timestamp '2025-02-01' AND h.data_final = timestamp '2025-02-15'
 ORDER BY u.uf;
INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem, id_tabela_obrigacao_icms,
                                      codigo_receita_efd, data_vencimento_recolher)
SELECT nextval('norda_fis.sq_apuracao_difal'), h.id_apuracao_icms, u.uf, 'D', 2, '100102', timestamp '2025-03-15'
  FROM norda_fis.apuracao_icms h, (VALUES ('GO'), ('SP')) AS u(uf)
 WHERE h.codigo_empresa = 1 AND h.data_inicial = timestamp '2025-02-01' AND h.data_final = timestamp '2025-02-15'
 ORDER BY u.uf;

-- The first half's tax, due on 10 March, and its split over two cost centres.
INSERT INTO norda_fin.titulo_pagar (id_titulo_pagar, numero_titulo, data_vencimento, valor, id_apuracao_icms)
SELECT 8801, 250215, timestamp '2025-03-10', 18450.00, h.id_apuracao_icms
  FROM norda_fis.apuracao_icms h
 WHERE h.codigo_empresa = 1 AND h.data_inicial = timestamp '2025-02-01' AND h.data_final = timestamp '2025-02-15';
INSERT INTO norda_fin.custo_titulo_pagar (id_custo_titulo_pagar, id_titulo_pagar, codigo_centro_custo, valor)
VALUES (1, 8801, 110, 12915.00), (2, 8801, 120, 5535.00);
