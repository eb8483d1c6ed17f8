-- Twelve months of assessments of the Mato Grosso do Sul group, January to December 2024 (layout
-- 018), and January 2025, whose layout has no exporter yet; the São Paulo company's last three months
-- of 2024. Only what the clerk types: the accountant, the switches and the payment data of the own
-- ICMS. The figures come from the run (90_apurar_fechar.sql), which assesses every month and closes
-- the group's months up to November.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher,
    gera_bloco_1400, gera_bloco_k, tipo_doc_bloco_k, bloco_k_completo, utiliza_data_averbacao_1100,
    considera_nota_cancelada_1100, gera_registro_c197, saida_credito_registro_e110, saida_registro_e111,
    devolucao_saida_debito_e110, devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
SELECT nextval('norda_fis.sq_apuracao_icms'), 1, 'P', m, (m + interval '1 month' - interval '1 day'),
       extract(year FROM m), extract(month FROM m), 0,
       0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
       1, '310', m + interval '1 month 9 days',
       1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 10
  FROM generate_series(0, 12) AS n,
       LATERAL (SELECT timestamp '2024-01-01' + n * interval '1 month' AS m) p
 ORDER BY n;

INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    gera_bloco_1400, gera_bloco_k, tipo_doc_bloco_k, bloco_k_completo, utiliza_data_averbacao_1100,
    considera_nota_cancelada_1100, gera_registro_c197, saida_credito_registro_e110, saida_registro_e111,
    devolucao_saida_debito_e110, devolucao_saida_credito_e110, devolucao_saida_e111)
SELECT nextval('norda_fis.sq_apuracao_icms'), 3, 'P', m, (m + interval '1 month' - interval '1 day'),
       extract(year FROM m), extract(month FROM m), 0,
       1, 'ROBERTO AUGUSTO LIMA', 11144477735, 'SP-204871/O-3', 901,
       0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1
  FROM generate_series(0, 2) AS n,
       LATERAL (SELECT timestamp '2024-10-01' + n * interval '1 month' AS m) p
 ORDER BY n;
