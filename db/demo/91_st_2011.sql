-- The ICMS-ST assessments of December 2011: in 2011 the group kept one ICMS-ST assessment per state
-- (tipo 'S', the state in uf) beside the month's own, which the EFD file of that year reads. Each is
-- the state's figures the run found for the month (90_apurar_fechar.sql), with its payment data and
-- its closing.
SELECT demo.apuracoes_st(p.id_apuracao_icms)
  FROM norda_fis.apuracao_icms p
 WHERE p.tipo = 'P' AND p.codigo_empresa = 1 AND p.data_inicial = TIMESTAMP '2011-12-01';
