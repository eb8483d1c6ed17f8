-- December 2015 of the Mato Grosso do Sul company: a month of layout 009 (the layout the database
-- gives the period's first day, norda_fis.versao_leiaute), whose EFD file the 2.0.14 exporter writes;
-- the run assesses and closes it with the group's months (90_apurar_fechar.sql). Block K is not asked
-- for; the month's ledger account (the stock of materials) is the one its window opens with. Its
-- documents come from the month generator. Only December 2011 is older, so the assessment list
-- shows it after December 2016, before December 2011.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, gera_bloco_1400, gera_bloco_k,
    gera_registro_c197, saida_credito_registro_e110, saida_registro_e111, devolucao_saida_debito_e110,
    devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms, codigo_conta_contabil)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', DATE '2015-12-01', DATE '2015-12-31', 2015, 12, 0,
        0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
        1, '310', DATE '2016-01-10', 0, 0,
        0, 1, 0, 1, 0, 1, 10, 112);

SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2015-12-01', 90) g;
