-- The ICMS-ST assessments of December 2011: in 2011 the group kept one ICMS-ST assessment per state
-- (tipo 'S', the state in uf) beside the month's own, which the EFD file of that year reads. Each is
-- the state's figures the run found for the month (90_apurar_fechar.sql), with its payment data and
-- its closing.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, uf, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    valor_saida, valor_entrada, total_debito, total_credito, estorno_debito, estorno_credito, deducao,
    saldo_credor_periodo_anterior, saldo_devedor, imposto_recolher, saldo_credor_transportar,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, usuario_apuracao, data_apuracao,
    usuario_fechamento, data_fechamento)
SELECT nextval('norda_fis.sq_apuracao_icms'), p.codigo_empresa, 'S', p.data_inicial, p.data_final, p.ano, p.mes,
       st.uf, p.tipo_escrituracao, p.atividade_preponderante, p.nome_contador, p.cpf_contador, p.crc_contador,
       p.id_entidade_escritorio, st.valor_saida, st.valor_entrada, st.total_debito, st.total_credito,
       st.estorno_debito, st.estorno_credito, st.deducao, st.saldo_credor_periodo_anterior, st.saldo_devedor,
       st.imposto_recolher, st.saldo_credor_transportar, st.id_tabela_obrigacao_icms, st.codigo_receita_efd,
       st.data_vencimento_recolher, p.usuario_apuracao, p.data_apuracao, p.usuario_fechamento, p.data_fechamento
  FROM norda_fis.apuracao_icms p
  JOIN norda_fis.apuracao_icms_st st ON st.id_apuracao_icms = p.id_apuracao_icms
 WHERE p.tipo = 'P' AND p.codigo_empresa = 1 AND p.data_inicial = TIMESTAMP '2011-12-01'
 ORDER BY st.uf;
