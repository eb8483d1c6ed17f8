-- The Decembers of 2016 to 2020 of the Mato Grosso do Sul company: one month of each layout from
-- 010 to 014 (the layout the database gives the period's first day, norda_fis.versao_leiaute), whose
-- EFD files the exporters of 2.0.18 to 3.0.3 write; the run assesses and closes them with the group's
-- months (90_apurar_fechar.sql). Their documents come from the month generator. They are the oldest
-- months, so the assessment list shows them last, after December 2021, newest first. The plant is
-- industrial by transformation (0002 of 2020).
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, efd_clas_estab_ind, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher,
    gera_bloco_1400, gera_bloco_k, tipo_doc_bloco_k, bloco_k_completo, utiliza_data_averbacao_1100,
    considera_nota_cancelada_1100, gera_registro_c197, saida_credito_registro_e110, saida_registro_e111,
    devolucao_saida_debito_e110, devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
SELECT nextval('norda_fis.sq_apuracao_icms'), 1, 'P', make_date(a, 12, 1), make_date(a, 12, 31), a, 12, 0,
       0, '00', 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
       1, '310', make_date(a + 1, 1, 10),
       1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 10
  FROM generate_series(2020, 2016, -1) AS a;

SELECT a, sum(g.itens) FROM generate_series(2020, 2016, -1) AS a, LATERAL demo.gera_mes(1, make_date(a, 12, 1), 100 + 10 * (a - 2016)) g
 GROUP BY a ORDER BY a DESC;
