-- June and December 2012 of the Mato Grosso do Sul company: the last month of layout 005 and the
-- last of layout 006 (the layouts the database gives the periods' first days,
-- norda_fis.versao_leiaute), whose EFD files the 2.0.4B and 2.0.9B exporters write; the run assesses
-- and closes them with the group's months (90_apurar_fechar.sql). Neither layout has block K, the
-- 1400 values or a ledger account for the inventory. Their documents come from the month generator.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, gera_bloco_1400, gera_bloco_k,
    gera_registro_c197, saida_credito_registro_e110, saida_registro_e111, devolucao_saida_debito_e110,
    devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
SELECT nextval('norda_fis.sq_apuracao_icms'), 1, 'P', m.inicio, (m.inicio + interval '1 month - 1 day')::date,
       2012, extract(month FROM m.inicio), 0,
       0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
       1, '310', (m.inicio + interval '1 month 9 days')::date, 0, 0,
       0, 1, 0, 1, 0, 1, 10
  FROM (VALUES (DATE '2012-06-01'), (DATE '2012-12-01')) m(inicio)
 ORDER BY m.inicio;

SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2012-06-01', 60) g;
SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2012-12-01', 80) g;
