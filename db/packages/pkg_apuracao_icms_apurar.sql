-- The steps of the monthly assessment run: FEEF, FUNDERSUL and FUNDEINFRA contributions and the
-- automatic entries of the own ICMS assessment, computed from the month's documents.
--
-- Every step:
--   * works on the assessment row it is given (a partial's id when p_id_apuracao_parcial is not 0)
--     and reads that row's own company and period, whatever the caller passes beside it;
--   * refuses a closed row ("Apuração fechada. ...") and locks it for the span of the step, so two
--     clerks running one month take turns;
--   * reads the documents of the company, or of its registration group (same trimmed CNPJ and
--     state registration) when p_consolidar_empresa_cnpj is 1;
--   * counts a document in force only: cancelled (C), denied (G) and voided (I) notes add nothing;
--   * rounds each amount to 2 places;
--   * on a re-run replaces only the entries it generated itself (its origin, or automatico 1),
--     keeping the clerk's entries and what the clerk typed on its own entries (due dates);
--   * gives its entries the EFD adjustment code of their history (codigo_efd_historico);
--   * raises when the session setting norda.falhar names it (tests reach the failure paths so).

-- The assessment row a step works on, locked; refused when missing or closed.
CREATE FUNCTION pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms numeric, p_id_apuracao_parcial numeric)
RETURNS norda_fis.apuracao_icms
LANGUAGE plpgsql AS $$
DECLARE
    r norda_fis.apuracao_icms;
BEGIN
    SELECT * INTO r FROM norda_fis.apuracao_icms
     WHERE id_apuracao_icms = coalesce(nullif(p_id_apuracao_parcial, 0), p_id_apuracao_icms)
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Apuração % não encontrada.', coalesce(nullif(p_id_apuracao_parcial, 0), p_id_apuracao_icms);
    END IF;
    IF r.data_fechamento IS NOT NULL OR r.usuario_fechamento IS NOT NULL THEN
        RAISE EXCEPTION 'Apuração fechada. Reabra a apuração para apurar novamente.';
    END IF;
    RETURN r;
END;
$$;

-- The companies whose documents an assessment of the company reads: its registration group when
-- consolidating, else the company alone.
CREATE FUNCTION pkg_apuracao_icms.empresas_grupo(p_codigo_empresa integer, p_consolidar numeric)
RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF coalesce(p_consolidar, 0) <> 1 THEN
        RETURN ARRAY[p_codigo_empresa];
    END IF;
    RETURN (SELECT array_agg(g.codigo_empresa ORDER BY g.codigo_empresa)
              FROM norda_fis.empresa e
              JOIN norda_fis.empresa g ON trim(g.cgc) = trim(e.cgc)
                                      AND trim(g.inscricao_estadual) = trim(e.inscricao_estadual)
             WHERE e.codigo_empresa = p_codigo_empresa);
END;
$$;

-- True for a day the assessment covers itself: within its period and, for a principal, outside
-- every partial linked to it (those days are the partials' own).
CREATE FUNCTION pkg_apuracao_icms.dia_proprio(p_id_apuracao_icms numeric, p_data timestamp)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM norda_fis.apuracao_icms a
                    WHERE a.id_apuracao_icms = p_id_apuracao_icms
                      AND p_data::date BETWEEN a.data_inicial::date AND a.data_final::date)
       AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                         JOIN norda_fis.apuracao_icms p ON p.id_apuracao_icms = r.id_apuracao_icms_parcial
                        WHERE r.id_apuracao_icms_principal = p_id_apuracao_icms
                          AND p_data::date BETWEEN p.data_inicial::date AND p.data_final::date)
$$;

-- The EFD adjustment code a history carries in its sub-item (two letters of the state and six
-- digits, as E111 takes it), for the entries the steps generate under it; null for any other code.
CREATE FUNCTION pkg_apuracao_icms.codigo_efd_historico(p_id_historico_icms numeric)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN trim(h.codigo_subitem) ~ '^[A-Z]{2}[0-9]{6}$' THEN trim(h.codigo_subitem) END
      FROM norda_fis.historico_icms h
     WHERE h.id_historico_icms = p_id_historico_icms
$$;

-- Outgoing lines in force of every day of the assessment's period, issue date deciding: a month's
-- ICMS-ST, DIFAL and FUNDERSUL count the days of its partials too.
CREATE FUNCTION pkg_apuracao_icms.saidas_periodo(p_apuracao norda_fis.apuracao_icms, p_empresas integer[])
RETURNS SETOF norda_fis.v_nota_saida_icms
LANGUAGE sql STABLE AS $$
    SELECT s.* FROM norda_fis.v_nota_saida_icms s
     WHERE s.codigo_empresa = ANY (p_empresas)
       AND s.data_emissao >= p_apuracao.data_inicial AND s.data_emissao < p_apuracao.data_final + interval '1 day'
       AND s.situacao_nfe NOT IN ('C', 'G', 'I')
       AND s.id_item_nota IS NOT NULL
$$;

-- Outgoing lines in force of the assessment's own days.
CREATE FUNCTION pkg_apuracao_icms.saidas(p_apuracao norda_fis.apuracao_icms, p_empresas integer[])
RETURNS SETOF norda_fis.v_nota_saida_icms
LANGUAGE sql STABLE AS $$
    SELECT s.* FROM pkg_apuracao_icms.saidas_periodo(p_apuracao, p_empresas) s
     WHERE pkg_apuracao_icms.dia_proprio(p_apuracao.id_apuracao_icms, s.data_emissao)
$$;

-- Incoming lines in force of every day of the assessment's period, entry date deciding.
CREATE FUNCTION pkg_apuracao_icms.entradas_periodo(p_apuracao norda_fis.apuracao_icms, p_empresas integer[])
RETURNS SETOF norda_fis.v_nota_entrada_icms
LANGUAGE sql STABLE AS $$
    SELECT s.* FROM norda_fis.v_nota_entrada_icms s
     WHERE s.codigo_empresa = ANY (p_empresas)
       AND s.data_saida_entrada >= p_apuracao.data_inicial
       AND s.data_saida_entrada < p_apuracao.data_final + interval '1 day'
       AND s.situacao_nfe NOT IN ('C', 'G', 'I')
       AND s.id_item_nota IS NOT NULL
$$;

-- Incoming lines in force of the assessment's own days.
CREATE FUNCTION pkg_apuracao_icms.entradas(p_apuracao norda_fis.apuracao_icms, p_empresas integer[])
RETURNS SETOF norda_fis.v_nota_entrada_icms
LANGUAGE sql STABLE AS $$
    SELECT s.* FROM pkg_apuracao_icms.entradas_periodo(p_apuracao, p_empresas) s
     WHERE pkg_apuracao_icms.dia_proprio(p_apuracao.id_apuracao_icms, s.data_saida_entrada)
$$;

-- A rate as the entries' texts give it: without trailing zeros, with a decimal comma ("10", "0,5").
CREATE FUNCTION pkg_apuracao_icms.taxa_texto(p_taxa numeric)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(CAST(trim_scale(p_taxa) AS text), '.', ',')
$$;

-- ---------------------------------------------------------------------------------------------
-- FEEF: one entry F = the book parameters' FEEF rate (percent) times the presumed credit of the
-- outgoing lines, under the FEEF history of the parameters (a debit paid outside the assessment).
-- Without a rate (or a rate of 0) the month owes nothing and keeps no F entry.
CREATE FUNCTION pkg_apuracao_icms.apurar_feef(codigo_empresa numeric, p_data_inicio timestamp, p_data_fim timestamp,
                                              p_id_apuracao_icms numeric, p_id_apuracao_parcial numeric,
                                              p_consolidar_empresa_cnpj numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    p norda_fis.parametro_livros;
    v_valor numeric;
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms.apurar_feef');
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, p_id_apuracao_parcial);
    SELECT * INTO p FROM norda_fis.parametro_livros l WHERE l.codigo_empresa = a.codigo_empresa;
    DELETE FROM norda_fis.apuracao_icms_item i WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.origem = 'F';
    IF coalesce(p.aliquota_feef, 0) = 0 THEN
        RETURN;
    END IF;
    IF p.id_historico_feef IS NULL THEN
        RAISE EXCEPTION 'Alíquota do FEEF informada nos Parâmetros dos Livros Fiscais sem histórico. Informe o histórico do FEEF.';
    END IF;
    SELECT round(p.aliquota_feef * coalesce(sum(s.valor_credito_presumido), 0) / 100, 2) INTO v_valor
      FROM pkg_apuracao_icms.saidas(a, pkg_apuracao_icms.empresas_grupo(a.codigo_empresa, p_consolidar_empresa_cnpj)) s;
    IF v_valor > 0 THEN
        INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                                  observacao, origem, automatico, codigo_ajuste)
        VALUES (nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, p.id_historico_feef, v_valor,
                'FEEF ' || pkg_apuracao_icms.taxa_texto(p.aliquota_feef) || '% SOBRE O CREDITO PRESUMIDO DAS SAIDAS',
                'F', 1,
                pkg_apuracao_icms.codigo_efd_historico(p.id_historico_feef));
    END IF;
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- FUNDERSUL: one entry U = the FUNDERSUL rate (percent) of the book parameters times the
-- accounting value of the outgoing lines whose CFOP the parameters list for the fund (every day of
-- the period: a partial assessment has no FUNDERSUL of its own, its month assesses it), under the
-- FUNDERSUL history (it must be one the GIA and the EFD carry: efd_gia 1), due on the 10th of the
-- month after the period. A re-run keeps a due date the clerk changed.
CREATE FUNCTION pkg_apuracao_icms.apurar_fundersul(codigo_empresa numeric, p_data_inicio timestamp,
                                                   p_data_fim timestamp, p_id_apuracao_icms numeric,
                                                   p_id_apuracao_parcial numeric, p_consolidar_empresa_cnpj numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    p norda_fis.parametro_livros;
    v_valor numeric;
    v_vencimento timestamp;
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms.apurar_fundersul');
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, p_id_apuracao_parcial);
    SELECT * INTO p FROM norda_fis.parametro_livros l WHERE l.codigo_empresa = a.codigo_empresa;
    SELECT i.data_vencimento INTO v_vencimento FROM norda_fis.apuracao_icms_item i
     WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.origem = 'U' AND i.data_vencimento IS NOT NULL
     LIMIT 1;
    DELETE FROM norda_fis.apuracao_icms_item i WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.origem = 'U';
    IF coalesce(p.aliquota_fundersul, 0) = 0 THEN
        RETURN;
    END IF;
    IF p.id_historico_fundersul IS NULL
       OR NOT EXISTS (SELECT 1 FROM norda_fis.historico_icms h
                       WHERE h.id_historico_icms = p.id_historico_fundersul AND h.efd_gia = 1) THEN
        RAISE EXCEPTION 'Alíquota do FUNDERSUL informada nos Parâmetros dos Livros Fiscais sem histórico de EFD/GIA. Informe o histórico do FUNDERSUL.';
    END IF;
    SELECT round(p.aliquota_fundersul * coalesce(sum(s.valor_contabil), 0) / 100, 2) INTO v_valor
      FROM pkg_apuracao_icms.saidas_periodo(a, pkg_apuracao_icms.empresas_grupo(a.codigo_empresa,
                                                                             p_consolidar_empresa_cnpj)) s
     WHERE s.cfop IN (SELECT c.cfop FROM norda_fis.parametro_livros_cfop_fundersul c
                       WHERE c.codigo_empresa = a.codigo_empresa);
    IF v_valor > 0 THEN
        INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                                  observacao, origem, automatico, data_vencimento, codigo_ajuste)
        VALUES (nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, p.id_historico_fundersul, v_valor,
                'FUNDERSUL ' || pkg_apuracao_icms.taxa_texto(p.aliquota_fundersul) || '% SOBRE O VALOR CONTABIL DAS SAIDAS',
                'U', 1,
                coalesce(v_vencimento, date_trunc('month', a.data_final) + interval '1 month 9 days'),
                pkg_apuracao_icms.codigo_efd_historico(p.id_historico_fundersul));
    END IF;
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- FUNDEINFRA: due on the 10th of the month after the period's end; a Saturday or Sunday moves to
-- the Monday after.
CREATE FUNCTION pkg_apuracao_icms.calcula_vencimento_fundeinfra(p_codigo_empresa numeric, p_data_final timestamp)
RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT d + CASE extract(isodow FROM d) WHEN 6 THEN interval '2 days' WHEN 7 THEN interval '1 day'
                                           ELSE interval '0' END
      FROM (SELECT (date_trunc('month', p_data_final) + interval '1 month 9 days')::timestamp(0) AS d) x
$$;

-- One entry I per FUNDEINFRA adjustment (finalidade FI, the company's state) of the order
-- categories of the month's outgoing invoices = the adjustment's rate (percent) times those
-- invoices' ICMS, under the adjustment's history and code, due p_data_vencimento. Only when the
-- company's sales parameters ask for it (gerar_contribuicao_fundeinfra 1, recolhimento A).
CREATE FUNCTION pkg_apuracao_icms.apurar_fundeinfra(codigo_empresa numeric, p_data_inicio timestamp,
                                                    p_data_fim timestamp, p_id_apuracao_icms numeric,
                                                    p_id_apuracao_parcial numeric, p_data_vencimento timestamp)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    v_uf char(2);
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms.apurar_fundeinfra');
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, p_id_apuracao_parcial);
    DELETE FROM norda_fis.apuracao_icms_item i WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.origem = 'I';
    IF NOT EXISTS (SELECT 1 FROM norda_ven.parametros v
                    WHERE v.codigo_empresa = a.codigo_empresa AND coalesce(v.gerar_contribuicao_fundeinfra, 0) = 1
                      AND v.recolhimento_fundeinfra = 'A') THEN
        RETURN;
    END IF;
    SELECT e.uf INTO v_uf FROM norda_fis.empresa e WHERE e.codigo_empresa = a.codigo_empresa;
    CREATE TEMP TABLE fundeinfra_devido ON COMMIT DROP AS
    SELECT c.id_historico_icms, c.codigo_ajuste_doc_fiscal, c.aliquota,
           round(c.aliquota * sum(s.valor_icms) / 100, 2) AS valor
      FROM pkg_apuracao_icms.saidas(a, ARRAY[a.codigo_empresa]) s
      JOIN norda_ven.categoria_ajustes_efd c ON c.sequencial_categoria_pedido = s.sequencial_categoria_pedido
                                            AND c.uf = v_uf AND c.finalidade = 'FI'
     GROUP BY c.id_historico_icms, c.codigo_ajuste_doc_fiscal, c.aliquota
    HAVING round(c.aliquota * sum(s.valor_icms) / 100, 2) > 0;
    IF EXISTS (SELECT 1 FROM fundeinfra_devido) AND p_data_vencimento IS NULL THEN
        DROP TABLE fundeinfra_devido;
        RAISE EXCEPTION 'Informe a data de vencimento do FUNDEINFRA.';
    END IF;
    INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,
                                              codigo_ajuste, valor, observacao, origem, automatico, data_vencimento)
    SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, f.id_historico_icms,
           f.codigo_ajuste_doc_fiscal, f.valor,
           'FUNDEINFRA ' || pkg_apuracao_icms.taxa_texto(f.aliquota) || '% SOBRE O ICMS DAS SAIDAS', 'I', 1,
           p_data_vencimento
      FROM fundeinfra_devido f
     ORDER BY f.codigo_ajuste_doc_fiscal;
    DROP TABLE fundeinfra_devido;
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- The own ICMS assessment's automatic entries (origem P, automatico 1):
--   * with saida_credito_registro_e110 1: "Outros Créditos", one entry per presumed-credit
--     history of the outgoing lines = the sum of their presumed credit; a line with presumed
--     credit and no history is refused, naming note and item;
--   * with devolucao_saida_debito_e110 1: "Outros Débitos" under the row's id_historico_icms, the
--     presumed credit of returned sales given back: per incoming return of the month that names
--     its sale, the return's ICMS base times the sale's presumed credit over the sale's ICMS base.
-- On a principal the documents of the days no partial covers count, and each partial's own entries
-- are copied in (id_apuracao_icms_item_parcial names the original, the copy keeps its origin), so
-- the principal's file lists them; the totals count the original, never the copy. Run on a partial
-- (p_id_apuracao_parcial), the partial's entries are computed on its days and copied into its
-- principal in the same way.
CREATE FUNCTION pkg_apuracao_icms.copia_parciais(p_principal numeric)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM norda_fis.apuracao_icms_item i
     WHERE i.id_apuracao_icms = p_principal AND i.id_apuracao_icms_item_parcial IS NOT NULL;
    INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, codigo_ajuste,
                                              valor, observacao, origem, automatico, tipo_ajuste, data_vencimento,
                                              id_apuracao_icms_item_parcial)
    SELECT nextval('norda_fis.sq_apuracao_icms_item'), p_principal, i.id_historico_icms, i.codigo_ajuste, i.valor,
           i.observacao, i.origem, i.automatico, i.tipo_ajuste, i.data_vencimento, i.id_apuracao_icms_item
      FROM norda_fis.relacionamento_apuracao_icms r
      JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms = r.id_apuracao_icms_parcial
     WHERE r.id_apuracao_icms_principal = p_principal AND i.id_apuracao_icms_item_parcial IS NULL
     ORDER BY i.id_apuracao_icms_item;
END;
$$;

CREATE FUNCTION pkg_apuracao_icms.gerar_apuracao_icms(p_codigo_empresa numeric, p_data_inicio timestamp,
                                                      p_data_final timestamp, p_id_apuracao_icms numeric,
                                                      p_id_apuracao_parcial numeric, p_consolidar_empresa_cnpj numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    v_empresas integer[];
    v_sem record;
    v_principal numeric;
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms.gerar_apuracao_icms');
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, p_id_apuracao_parcial);
    v_empresas := pkg_apuracao_icms.empresas_grupo(a.codigo_empresa, p_consolidar_empresa_cnpj);
    DELETE FROM norda_fis.apuracao_icms_item i
     WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.origem = 'P' AND i.automatico = 1
       AND i.id_apuracao_icms_item_parcial IS NULL;

    IF coalesce(a.saida_credito_registro_e110, 0) = 1 THEN
        SELECT s.documento, s.numero_item INTO v_sem
          FROM pkg_apuracao_icms.saidas(a, v_empresas) s
         WHERE coalesce(s.valor_credito_presumido, 0) <> 0 AND s.id_historico_cred_presumido IS NULL
         ORDER BY s.data_emissao, s.documento, s.numero_item
         LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION 'Item % da nota % com crédito presumido e sem histórico. Informe o histórico do crédito presumido na revisão das notas de saída.',
                v_sem.numero_item, v_sem.documento;
        END IF;
        INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                                  observacao, origem, automatico, codigo_ajuste)
        SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, c.id_historico_cred_presumido, c.valor,
               'CREDITO PRESUMIDO DAS SAIDAS', 'P', 1, pkg_apuracao_icms.codigo_efd_historico(c.id_historico_cred_presumido)
          FROM (SELECT s.id_historico_cred_presumido, round(sum(s.valor_credito_presumido), 2) AS valor
                  FROM pkg_apuracao_icms.saidas(a, v_empresas) s
                 WHERE coalesce(s.valor_credito_presumido, 0) <> 0
                 GROUP BY s.id_historico_cred_presumido) c
         WHERE c.valor <> 0
         ORDER BY c.id_historico_cred_presumido;
    END IF;

    IF coalesce(a.devolucao_saida_debito_e110, 0) = 1 AND a.id_historico_icms IS NOT NULL THEN
        INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                                  observacao, origem, automatico, codigo_ajuste)
        SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, a.id_historico_icms, d.valor,
               'ESTORNO DO CREDITO PRESUMIDO DAS DEVOLUCOES DE VENDA', 'P', 1,
               pkg_apuracao_icms.codigo_efd_historico(a.id_historico_icms)
          FROM (SELECT round(sum(r.base * v.credito / v.base), 2) AS valor
                  FROM (SELECT e.id_nota_fiscal, sum(e.base_calculo_icms) AS base
                          FROM pkg_apuracao_icms.entradas(a, v_empresas) e
                         WHERE e.finalidade = 4
                         GROUP BY e.id_nota_fiscal) r
                  JOIN norda_nfe.nota_fiscal_devolucao nd ON nd.id_nota_fiscal = r.id_nota_fiscal
                  JOIN (SELECT i.id_nota_fiscal, sum(i.base_calculo_icms) AS base,
                               sum(coalesce(i.valor_credito_presumido, 0)) AS credito
                          FROM norda_ven.item_saida_produto i
                         GROUP BY i.id_nota_fiscal) v ON v.id_nota_fiscal = nd.id_nota_fiscal_devolvida
                 WHERE v.base > 0 AND v.credito > 0) d
         WHERE d.valor > 0;
    END IF;

    IF nullif(p_id_apuracao_parcial, 0) IS NOT NULL THEN
        SELECT r.id_apuracao_icms_principal INTO v_principal FROM norda_fis.relacionamento_apuracao_icms r
         WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms;
        IF v_principal IS NOT NULL THEN
            PERFORM pkg_apuracao_icms.copia_parciais(v_principal);
        END IF;
    ELSE
        PERFORM pkg_apuracao_icms.copia_parciais(a.id_apuracao_icms);
    END IF;
END;
$$;
