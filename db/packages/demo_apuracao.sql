-- The demo's months assessed and closed as the clerk does it in the workbench: "&Apurar" runs the
-- assessment's steps in their order (FEEF, FUNDERSUL, FUNDEINFRA, the IPI row from the totals, ICMS-ST,
-- DIFAL/FCP, own ICMS) and "Fechar" copies the totals into the row, stamps it and writes the IPI, ICMS-ST
-- and DIFAL rows; a partial's own button runs its steps and stores its totals. Every figure comes from
-- the run's routines and the totals of pkg_apuracao_icms_resumo.sql; nothing is typed. `quando` is the
-- clerk's time of the run or the closing.
CREATE SCHEMA IF NOT EXISTS demo;

-- The IPI row of the assessment (or partial) from its totals, as the workbench writes it.
CREATE FUNCTION demo.grava_apuracao_ipi(p_id numeric, p_parcial boolean, p_principal numeric, p_data_apuracao timestamp)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    r record;
BEGIN
    SELECT * INTO a FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = p_id;
    SELECT * INTO r FROM pkg_apuracao_icms.resumo_apuracao(a.codigo_empresa, a.data_inicial, a.data_final, p_id,
                                                            p_parcial, p_principal);
    INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, estorno_credito, estorno_debito,
                                        saldo_credor_periodo_anterior, deducao, imposto_recolher,
                                        saldo_credor_transportar, valor_saida, valor_entrada, saldo_devedor,
                                        total_debito, total_credito, ano, mes, data_inicial, data_final,
                                        tipo_escrituracao, atividade_preponderante, nome_contador, cpf_contador,
                                        crc_contador, id_entidade_escritorio, usuario_apuracao, data_apuracao,
                                        usuario_fechamento, data_fechamento)
    VALUES (a.id_apuracao_icms, a.codigo_empresa, r.estornos_credito_ipi, r.estornos_debito_ipi, r.saldo_credor_ipi,
            r.deducao_ipi, r.imposto_recolher_ipi, r.saldocr_trans_seguinte_ipi, r.valor_imposto_ipi_debito,
            r.valor_imposto_ipi_credito, r.saldo_devedor_ipi, r.total_debito_imposto_ipi, r.total_credito_imposto_ipi,
            a.ano, a.mes, a.data_inicial, a.data_final, a.tipo_escrituracao, a.atividade_preponderante,
            a.nome_contador, a.cpf_contador, a.crc_contador, a.id_entidade_escritorio, a.usuario_apuracao,
            p_data_apuracao, a.usuario_fechamento, a.data_fechamento)
    ON CONFLICT (id_apuracao_ipi) DO UPDATE
       SET estorno_credito = excluded.estorno_credito, estorno_debito = excluded.estorno_debito,
           saldo_credor_periodo_anterior = excluded.saldo_credor_periodo_anterior, deducao = excluded.deducao,
           imposto_recolher = excluded.imposto_recolher, saldo_credor_transportar = excluded.saldo_credor_transportar,
           valor_saida = excluded.valor_saida, valor_entrada = excluded.valor_entrada,
           saldo_devedor = excluded.saldo_devedor, total_debito = excluded.total_debito,
           total_credito = excluded.total_credito, ano = excluded.ano, mes = excluded.mes,
           data_inicial = excluded.data_inicial, data_final = excluded.data_final,
           tipo_escrituracao = excluded.tipo_escrituracao, atividade_preponderante = excluded.atividade_preponderante,
           nome_contador = excluded.nome_contador, cpf_contador = excluded.cpf_contador,
           crc_contador = excluded.crc_contador, id_entidade_escritorio = excluded.id_entidade_escritorio,
           usuario_apuracao = excluded.usuario_apuracao, data_apuracao = excluded.data_apuracao,
           usuario_fechamento = excluded.usuario_fechamento, data_fechamento = excluded.data_fechamento;
END;
$$;

-- The stamp a completed step leaves on the row.
CREATE FUNCTION demo.carimba_apuracao(p_id numeric, p_quando timestamp) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE norda_fis.apuracao_icms
       SET usuario_apuracao = norda.usuario_sessao(), data_apuracao = p_quando,
           ano = extract(year FROM data_inicial), mes = extract(month FROM data_inicial)
     WHERE id_apuracao_icms = p_id;
END;
$$;

-- "&Apurar" on the month p_id.
CREATE FUNCTION demo.apura_mes(p_id numeric, p_quando timestamp) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
BEGIN
    PERFORM demo.carimba_apuracao(p_id, p_quando);
    SELECT * INTO a FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = p_id;
    PERFORM pkg_apuracao_icms.apurar_feef(a.codigo_empresa, a.data_inicial, a.data_final, p_id, 0, 1);
    IF a.data_inicial >= timestamp '2019-03-01' THEN
        PERFORM pkg_apuracao_icms.apurar_fundersul(a.codigo_empresa, a.data_inicial, a.data_final, p_id, 0, 1);
    END IF;
    PERFORM pkg_apuracao_icms.apurar_fundeinfra(a.codigo_empresa, a.data_inicial, a.data_final, p_id, 0,
                                                pkg_apuracao_icms.calcula_vencimento_fundeinfra(a.codigo_empresa,
                                                                                                a.data_final));
    PERFORM demo.grava_apuracao_ipi(p_id, false, NULL, p_quando);
    PERFORM pkg_apuracao_icms_st.apurar_icms_st(p_id);
    PERFORM pkg_apuracao_difal.apurar_difal(p_id);
    PERFORM pkg_apuracao_icms.gerar_apuracao_icms(a.codigo_empresa, a.data_inicial, a.data_final, p_id, 0, 1);
END;
$$;

-- The totals of the state rows the closing writes back, as the workbench's panels give them.
CREATE FUNCTION demo.grava_totais_estados(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE norda_fis.apuracao_icms_st t
       SET total_debito = r.total_debito_imposto_icms, outro_debito = r.outros_debitos_icms,
           total_credito = r.total_credito_imposto_icms, outro_credito = r.outros_credito_icms,
           estorno_credito = r.estornos_credito_icms, estorno_debito = r.estornos_debito_icms,
           saldo_devedor = r.saldo_devedor_icms, imposto_recolher = r.imposto_recolher_icms,
           saldo_credor_transportar = r.saldocr_trans_seguinte_icms, deducao = r.deducao_icms
      FROM pkg_apuracao_icms_st.resumo_icms_st(p_id) r
     WHERE t.id_apuracao_icms_st = r.id_apuracao_icms_st;
    UPDATE norda_fis.apuracao_difal t
       SET total_debito = r.total_debito_imposto_difal, outro_debito = r.outros_debitos_difal,
           total_credito = r.total_credito_imposto_difal, outro_credito = r.outros_credito_difal,
           estorno_credito = r.estornos_credito_difal, estorno_debito = r.estornos_debito_difal,
           saldo_devedor = r.saldo_devedor_difal, imposto_recolher = r.imposto_recolher_difal,
           saldo_credor_transportar = r.saldocr_trans_seguinte_difal, deducao = r.deducao_difal,
           valor_devolucao_difal = r.devolucao_difal
      FROM (SELECT * FROM pkg_apuracao_difal.resumo_difal(p_id, 'D')
            UNION ALL
            SELECT * FROM pkg_apuracao_difal.resumo_difal(p_id, 'F')) r
     WHERE t.id_apuracao_difal = r.id_apuracao_difal;
END;
$$;

-- "Fechar" on the month p_id, refused as the workbench refuses it.
CREATE FUNCTION demo.fecha_mes(p_id numeric, p_quando timestamp) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    r record;
    s record;
BEGIN
    SELECT * INTO a FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = p_id;
    IF EXISTS (SELECT 1 FROM norda_fis.apuracao_icms o
                WHERE o.codigo_empresa = a.codigo_empresa AND o.tipo = 'P' AND o.id_apuracao_icms <> p_id
                  AND o.data_final < a.data_inicial AND o.data_fechamento IS NULL
                  AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms x
                                   WHERE x.id_apuracao_icms_parcial = o.id_apuracao_icms)) THEN
        RAISE EXCEPTION 'Operação não permitida! Existem períodos anteriores em aberto.';
    END IF;
    SELECT * INTO r FROM pkg_apuracao_icms.resumo_apuracao(a.codigo_empresa, a.data_inicial, a.data_final, p_id,
                                                            false, NULL);
    IF r.imposto_recolher_icms > 0 AND (coalesce(a.id_tabela_obrigacao_icms, 0) = 0
                                        OR nullif(trim(a.codigo_receita_efd), '') IS NULL
                                        OR a.data_vencimento_recolher IS NULL) THEN
        RAISE EXCEPTION 'Operação não permitida! Por favor informe os dados do recolhimento do ICMS Próprio (%).', p_id;
    END IF;
    FOR s IN SELECT x.uf FROM pkg_apuracao_icms_st.resumo_icms_st(p_id) x
              WHERE x.imposto_recolher_icms > 0 AND (coalesce(x.id_tabela_obrigacao_icms, 0) = 0
                    OR nullif(trim(x.codigo_receita_efd), '') IS NULL OR x.data_vencimento_recolher IS NULL)
             UNION ALL
             SELECT x.uf FROM norda_fis.apuracao_difal d
               JOIN pkg_apuracao_difal.resumo_difal(p_id, d.origem) x ON x.id_apuracao_difal = d.id_apuracao_difal
              WHERE d.id_apuracao_icms = p_id AND x.imposto_recolher_difal > 0
                AND (coalesce(x.id_tabela_obrigacao_icms, 0) = 0 OR nullif(trim(x.codigo_receita_efd), '') IS NULL
                     OR x.data_vencimento_recolher IS NULL) LOOP
        RAISE EXCEPTION 'Operação não permitida! Por favor informe os dados do recolhimento do estado % (%).', s.uf, p_id;
    END LOOP;
    UPDATE norda_fis.apuracao_icms
       SET ano = extract(year FROM data_inicial), mes = extract(month FROM data_inicial),
           data_fechamento = p_quando, usuario_fechamento = norda.usuario_sessao(),
           saldo_credor_periodo_anterior = r.saldo_credor_icms, saldo_credor_transportar = r.saldocr_trans_seguinte_icms,
           total_debito = r.total_debito_imposto_icms, total_credito = r.total_credito_imposto_icms,
           saldo_devedor = r.saldo_devedor_icms, imposto_recolher = r.imposto_recolher_icms, deducao = r.deducao_icms,
           estorno_credito = r.estornos_credito_icms, estorno_debito = r.estornos_debito_icms,
           valor_saida = r.valor_imposto_icms_debito, valor_entrada = r.valor_imposto_icms_credito
     WHERE id_apuracao_icms = p_id;
    PERFORM demo.grava_apuracao_ipi(p_id, false, NULL, a.data_apuracao);
    PERFORM demo.grava_totais_estados(p_id);
    UPDATE norda_fis.apuracao_icms SET data_fechamento = p_quando, usuario_fechamento = norda.usuario_sessao()
     WHERE id_apuracao_icms IN (SELECT x.id_apuracao_icms_parcial FROM norda_fis.relacionamento_apuracao_icms x
                                 WHERE x.id_apuracao_icms_principal = p_id);
    UPDATE norda_fis.apuracao_ipi SET data_fechamento = p_quando, usuario_fechamento = norda.usuario_sessao()
     WHERE id_apuracao_ipi IN (SELECT x.id_apuracao_icms_parcial FROM norda_fis.relacionamento_apuracao_icms x
                                WHERE x.id_apuracao_icms_principal = p_id);
END;
$$;

-- The partial's "&Apurar": its steps on its own days, its IPI row, its state rows, and its totals
-- stored in its row; the month is assessed for the days no partial covers when it never was.
CREATE FUNCTION demo.apura_parcial(p_parcial numeric, p_quando timestamp) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    h norda_fis.apuracao_icms;
    m numeric;
    r record;
BEGIN
    SELECT x.id_apuracao_icms_principal INTO m FROM norda_fis.relacionamento_apuracao_icms x
     WHERE x.id_apuracao_icms_parcial = p_parcial;
    PERFORM demo.carimba_apuracao(p_parcial, p_quando);
    SELECT * INTO h FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = p_parcial;
    PERFORM pkg_apuracao_icms.apurar_feef(h.codigo_empresa, h.data_inicial, h.data_final, m, p_parcial, 1);
    PERFORM pkg_apuracao_icms.apurar_fundeinfra(h.codigo_empresa, h.data_inicial, h.data_final, m, p_parcial,
                                                date_trunc('day', p_quando));
    PERFORM pkg_apuracao_icms.gerar_apuracao_icms(h.codigo_empresa, h.data_inicial, h.data_final, m, p_parcial, 1);
    PERFORM demo.grava_apuracao_ipi(p_parcial, true, m, p_quando);
    PERFORM pkg_apuracao_icms_st.apurar_icms_st(p_parcial);
    PERFORM pkg_apuracao_difal.apurar_difal(p_parcial);
    IF (SELECT data_apuracao FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = m) IS NULL THEN
        PERFORM demo.apura_mes(m, p_quando);
    END IF;
    SELECT * INTO r FROM pkg_apuracao_icms.resumo_apuracao(h.codigo_empresa, h.data_inicial, h.data_final, p_parcial,
                                                            true, m);
    UPDATE norda_fis.apuracao_icms
       SET saldo_credor_periodo_anterior = r.saldo_credor_icms, saldo_credor_transportar = r.saldocr_trans_seguinte_icms,
           total_debito = r.total_debito_imposto_icms, total_credito = r.total_credito_imposto_icms,
           saldo_devedor = r.saldo_devedor_icms, imposto_recolher = r.imposto_recolher_icms, deducao = r.deducao_icms,
           estorno_credito = r.estornos_credito_icms, estorno_debito = r.estornos_debito_icms,
           valor_saida = r.valor_imposto_icms_debito, valor_entrada = r.valor_imposto_icms_credito
     WHERE id_apuracao_icms = p_parcial;
    PERFORM demo.grava_apuracao_ipi(p_parcial, true, m, p_quando);
    PERFORM demo.grava_totais_estados(p_parcial);
END;
$$;

-- The payment data the clerk types for the states the run found to pay: the ICMS-ST of each state
-- and the DIFAL and FCP shares, due on p_vencimento.
CREATE FUNCTION demo.pagamento_estados(p_id numeric, p_vencimento timestamp) RETURNS void
LANGUAGE sql AS $$
    UPDATE norda_fis.apuracao_icms_st
       SET id_tabela_obrigacao_icms = 3, codigo_receita_efd = '100099', data_vencimento_recolher = p_vencimento
     WHERE id_apuracao_icms = p_id AND id_tabela_obrigacao_icms IS NULL;
    UPDATE norda_fis.apuracao_difal
       SET id_tabela_obrigacao_icms = 2, codigo_receita_efd = CASE origem WHEN 'F' THEN '100129' ELSE '100102' END,
           data_vencimento_recolher = p_vencimento
     WHERE id_apuracao_icms = p_id AND id_tabela_obrigacao_icms IS NULL;
$$;

-- The ICMS-ST assessments of a closed month, as the group kept them until 2011: one per state (tipo
-- 'S', the state in uf) beside the month's own, each the state's figures the run found for the
-- month, with its payment data and its closing; in the order of the states.
CREATE FUNCTION demo.apuracoes_st(p_id numeric) RETURNS void
LANGUAGE sql AS $$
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
     WHERE p.id_apuracao_icms = p_id
     ORDER BY st.uf;
$$;
