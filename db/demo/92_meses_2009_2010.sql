-- The assessments of December 2009 and December 2010 of the Mato Grosso do Sul group, whose
-- documents 89_zz_meses_2009_2010.sql made: each month's one assessment is company 1's, kept as
-- December 2011's (the same accountant and office, block 1400 and block K not asked for). Ana
-- assesses each the day after it ends, types the payment data of the states it found, closes it four
-- days later and keeps the ICMS-ST assessment of each state beside it, as in 2011. They are the
-- oldest months, so the assessment list shows them last, 2010 before 2009; they are made after every
-- later month's, so those keep their numbers.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, gera_bloco_1400, gera_bloco_k,
    gera_registro_c197, saida_credito_registro_e110, saida_registro_e111, devolucao_saida_debito_e110,
    devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
SELECT nextval('norda_fis.sq_apuracao_icms'), a.codigo_empresa, a.tipo, make_date(m.ano, 12, 1),
       make_date(m.ano, 12, 31), m.ano, 12, a.tipo_escrituracao, a.atividade_preponderante, a.nome_contador,
       a.cpf_contador, a.crc_contador, a.id_entidade_escritorio, a.id_tabela_obrigacao_icms, a.codigo_receita_efd,
       make_date(m.ano + 1, 1, 10), a.gera_bloco_1400, a.gera_bloco_k, a.gera_registro_c197,
       a.saida_credito_registro_e110, a.saida_registro_e111, a.devolucao_saida_debito_e110,
       a.devolucao_saida_credito_e110, a.devolucao_saida_e111, a.id_historico_icms
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (2009), (2010)) AS m(ano)
 WHERE a.codigo_empresa = 1 AND a.tipo = 'P' AND a.data_inicial = DATE '2011-12-01'
 ORDER BY m.ano;

DO $$
DECLARE
    a record;
BEGIN
    FOR a IN SELECT m.* FROM norda_fis.apuracao_icms m
              WHERE m.codigo_empresa = 1 AND m.tipo = 'P'
                AND m.data_inicial IN (TIMESTAMP '2009-12-01', TIMESTAMP '2010-12-01')
              ORDER BY m.data_inicial LOOP
        PERFORM demo.apura_mes(a.id_apuracao_icms, a.data_final + interval '1 day 9 hours');
        PERFORM demo.pagamento_estados(a.id_apuracao_icms, a.data_final + interval '9 days');
        PERFORM demo.fecha_mes(a.id_apuracao_icms, a.data_final + interval '5 days 16 hours');
        PERFORM demo.apuracoes_st(a.id_apuracao_icms);
    END LOOP;
END;
$$;
