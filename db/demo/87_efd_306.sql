-- December 2021 of the Mato Grosso do Sul company: a month of layout 015, whose EFD file the 3.0.6
-- exporter writes; the run assesses and closes it with the group's months (90_apurar_fechar.sql).
-- Its documents come from the month generator. The assessment list shows it after December 2022,
-- before the months of 2016 to 2020.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher,
    gera_bloco_1400, gera_bloco_k, tipo_doc_bloco_k, bloco_k_completo, utiliza_data_averbacao_1100,
    considera_nota_cancelada_1100, gera_registro_c197, saida_credito_registro_e110, saida_registro_e111,
    devolucao_saida_debito_e110, devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '2021-12-01', '2021-12-31', 2021, 12, 0,
        0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
        1, '310', '2022-01-10',
        1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 10);

SELECT sum(g.itens) FROM demo.gera_mes(1, date '2021-12-01', 200) g;
