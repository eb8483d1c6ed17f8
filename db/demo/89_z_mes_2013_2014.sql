-- December 2014 and December 2013 of the Mato Grosso do Sul company: the last months of layouts 008
-- and 007 (the layouts the database gives the periods' first days, norda_fis.versao_leiaute), whose
-- EFD files the 2.0.13 and 2.0.11 exporters write; the run assesses and closes them with the group's
-- months (90_apurar_fechar.sql). Neither layout has block K; December 2014 keeps the month's ledger
-- account (the stock of materials) its window opens with, and the 2.0.11 window has none. Their
-- documents come from the month generator. They load after the other months, so theirs keep their
-- numbers.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, gera_bloco_1400, gera_bloco_k,
    gera_registro_c197, saida_credito_registro_e110, saida_registro_e111, devolucao_saida_debito_e110,
    devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms, codigo_conta_contabil)
SELECT nextval('norda_fis.sq_apuracao_icms'), 1, 'P', m.inicio, (m.inicio + interval '1 month - 1 day')::date,
       extract(year FROM m.inicio), 12, 0,
       0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
       1, '310', (m.inicio + interval '1 month 9 days')::date, 0, 0,
       0, 1, 0, 1, 0, 1, 10, m.conta
  FROM (VALUES (DATE '2014-12-01', 112), (DATE '2013-12-01', NULL)) m(inicio, conta)
 ORDER BY m.inicio DESC;

SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2014-12-01', 70) g;
SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2013-12-01', 60) g;
