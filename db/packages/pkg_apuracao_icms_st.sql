-- ICMS-ST and DIFAL/FCP steps of the assessment run. Both work on the assessment row they are given (a
-- month or a partial; refused when closed), over the documents in force of its registration group (one state
-- registration declares once) and its whole period (a month's, its partials' days included: each
-- partial's guide is one of the month's obligations, block E lists it beside the month's own guide), and keep one row per state (DIFAL: per state
-- and origin) across re-runs: a re-run updates the figures of the existing rows and adds rows for
-- new states, so the clerk's entries and typed payment data on them stay; a state without
-- documents any more keeps its row with zero figures.
CREATE SCHEMA IF NOT EXISTS pkg_apuracao_icms_st;
CREATE SCHEMA IF NOT EXISTS pkg_apuracao_difal;

-- The assessment whose carry a state row starts from: for a partial that starts after the 1st, the
-- newest partial of the company that starts earlier in the same month; otherwise last month's
-- principal (null when there is none).
CREATE FUNCTION pkg_apuracao_icms_st.apuracao_anterior(a norda_fis.apuracao_icms)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE
           WHEN extract(day FROM a.data_inicial) <> 1
                AND EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                             WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms) THEN
               (SELECT p.id_apuracao_icms
                  FROM norda_fis.apuracao_icms p
                  JOIN norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_parcial = p.id_apuracao_icms
                 WHERE p.codigo_empresa = a.codigo_empresa AND p.id_apuracao_icms <> a.id_apuracao_icms
                   AND p.data_inicial::date BETWEEN date_trunc('month', a.data_inicial)::date AND a.data_inicial::date - 1
                 ORDER BY p.data_inicial DESC, p.id_apuracao_icms DESC
                 LIMIT 1)
           ELSE
               (SELECT pa.id_apuracao_icms
                  FROM norda_fis.apuracao_icms pa
                 WHERE pa.codigo_empresa = a.codigo_empresa
                   AND pa.data_inicial = add_months(date_trunc('month', a.data_inicial), -1)
                   AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                                    WHERE r.id_apuracao_icms_parcial = pa.id_apuracao_icms)
                 ORDER BY pa.id_apuracao_icms
                 LIMIT 1)
           END
$$;

-- Per destination state: valor_saida = the ST withheld on outgoing lines to that state, valor_entrada
-- = the ST the company recovers on incoming lines from it (ressarcimento, CFOP 1603 and 2603: the ST
-- a supplier withheld on a purchase is no credit of the substitute's assessment, E210 has no place
-- for it), valor_devolucao_icms_st = the ST of incoming returns from it; saldo_credor_periodo_anterior = that state's credit carried by the assessment
-- before (apuracao_anterior; 0 when it has none).
CREATE FUNCTION pkg_apuracao_icms_st.apurar_icms_st(p_id_apuracao_icms numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    v_empresas integer[];
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms_st.apurar_icms_st');
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, 0);
    v_empresas := pkg_apuracao_icms.empresas_grupo(a.codigo_empresa, 1);
    CREATE TEMP TABLE st_estado ON COMMIT DROP AS
    SELECT m.uf, round(sum(m.saida), 2) AS saida, round(sum(m.entrada), 2) AS entrada,
           round(sum(m.devolucao), 2) AS devolucao
      FROM (SELECT s.uf, s.valor_icms_st AS saida, 0 AS entrada, 0 AS devolucao
              FROM pkg_apuracao_icms.saidas_periodo(a, v_empresas) s
             WHERE s.valor_icms_st <> 0
            UNION ALL
            SELECT e.uf, 0, CASE WHEN e.finalidade <> 4 AND e.cfop IN (1603, 2603) THEN e.valor_icms_st ELSE 0 END,
                   CASE WHEN e.finalidade = 4 THEN e.valor_icms_st ELSE 0 END
              FROM pkg_apuracao_icms.entradas_periodo(a, v_empresas) e
             WHERE e.valor_icms_st <> 0) m
     GROUP BY m.uf;

    UPDATE norda_fis.apuracao_icms_st t
       SET valor_saida = 0, valor_entrada = 0, valor_devolucao_icms_st = 0
     WHERE t.id_apuracao_icms = a.id_apuracao_icms AND t.uf NOT IN (SELECT uf FROM st_estado);
    INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida, valor_entrada,
                                            valor_devolucao_icms_st)
    SELECT nextval('norda_fis.sq_apuracao_icms_st'), a.id_apuracao_icms, s.uf, s.saida, s.entrada, s.devolucao
      FROM st_estado s
     WHERE NOT EXISTS (SELECT 1 FROM norda_fis.apuracao_icms_st t
                        WHERE t.id_apuracao_icms = a.id_apuracao_icms AND t.uf = s.uf)
     ORDER BY s.uf;
    UPDATE norda_fis.apuracao_icms_st t
       SET valor_saida = s.saida, valor_entrada = s.entrada, valor_devolucao_icms_st = s.devolucao
      FROM st_estado s
     WHERE t.id_apuracao_icms = a.id_apuracao_icms AND t.uf = s.uf;
    DROP TABLE st_estado;

    UPDATE norda_fis.apuracao_icms_st t
       SET saldo_credor_periodo_anterior = coalesce((
               SELECT coalesce(ant.saldo_credor_transportar, 0)
                 FROM norda_fis.apuracao_icms_st ant
                WHERE ant.id_apuracao_icms = pkg_apuracao_icms_st.apuracao_anterior(a) AND ant.uf = t.uf
                LIMIT 1), 0)
     WHERE t.id_apuracao_icms = a.id_apuracao_icms;
END;
$$;

-- Per state and origin: D (DIFAL) valor_saida_difal = the destination state's share on outgoing
-- lines to consumers of that state, F (FCP) valor_saida_fcp = the poverty fund of those lines;
-- valor_devolucao_difal = the same amounts of incoming returns from that state. Until 2018 the
-- interstate ICMS of such a sale was split between the two states: the company's own state's share
-- (valor_icms_inter_uf_rem) is a D row of that state, its sales' as debits and its returns' as
-- returns. A return keeps the shares as its sale carried them (the consumer's state's in
-- valor_icms_inter_uf_destino, the company's in valor_icms_inter_uf_rem), as the NF-e of the return
-- does; the file's C101 turns them round for the incoming note. With the row's
-- entries counted (other debits D/0, credit reversals C/1, other credits C/0, debit reversals D/1,
-- deductions E/0) and last month's carry of the state and origin:
--   saldo = debits - credits; saldo_devedor = saldo when positive, else 0;
--   imposto_recolher = saldo_devedor - deductions, floored at 0 (0 when the credits exceed the
--   debits: the excess is the credit carried to next month, which the panels show and the closing
--   and the partial form store).
-- In 2016 a state's rows are then netted into its one balance (below).
CREATE FUNCTION pkg_apuracao_difal.apurar_difal(p_id_apuracao_icms numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    a norda_fis.apuracao_icms;
    v_empresas integer[];
    v_um_saldo boolean;
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_difal.apurar_difal');
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, 0);
    v_empresas := pkg_apuracao_icms.empresas_grupo(a.codigo_empresa, 1);
    v_um_saldo := pkg_apuracao_icms.buscaversaoefdfiscal(a.data_inicial) = '010';
    CREATE TEMP TABLE difal_estado ON COMMIT DROP AS
    SELECT m.uf, m.origem, round(sum(m.saida), 2) AS saida, round(sum(m.devolucao), 2) AS devolucao
      FROM (SELECT CASE o.parte WHEN 'R' THEN s.uf_empresa ELSE s.uf END AS uf,
                   CASE o.parte WHEN 'F' THEN 'F' ELSE 'D' END AS origem,
                   CASE o.parte WHEN 'D' THEN s.valor_icms_inter_uf_destino WHEN 'F' THEN s.valor_fcp_uf_destino
                                ELSE s.valor_icms_inter_uf_rem END AS saida, 0 AS devolucao
              FROM pkg_apuracao_icms.saidas_periodo(a, v_empresas) s
             CROSS JOIN (VALUES ('D'), ('F'), ('R')) o(parte)
             WHERE s.valor_icms_inter_uf_destino <> 0 OR s.valor_fcp_uf_destino <> 0 OR s.valor_icms_inter_uf_rem <> 0
            UNION ALL
            SELECT CASE o.parte WHEN 'R' THEN e.uf_empresa ELSE e.uf END,
                   CASE o.parte WHEN 'F' THEN 'F' ELSE 'D' END, 0,
                   CASE o.parte WHEN 'D' THEN e.valor_icms_inter_uf_destino WHEN 'F' THEN e.valor_fcp_uf_destino
                                ELSE e.valor_icms_inter_uf_rem END
              FROM pkg_apuracao_icms.entradas_periodo(a, v_empresas) e
             CROSS JOIN (VALUES ('D'), ('F'), ('R')) o(parte)
             WHERE e.finalidade = 4
               AND (e.valor_icms_inter_uf_destino <> 0 OR e.valor_fcp_uf_destino <> 0 OR e.valor_icms_inter_uf_rem <> 0)) m
     GROUP BY m.uf, m.origem
    HAVING sum(m.saida) <> 0 OR sum(m.devolucao) <> 0;

    UPDATE norda_fis.apuracao_difal t
       SET valor_saida_difal = 0, valor_saida_fcp = 0, valor_devolucao_difal = 0
     WHERE t.id_apuracao_icms = a.id_apuracao_icms
       AND NOT EXISTS (SELECT 1 FROM difal_estado s WHERE s.uf = t.uf AND s.origem = t.origem);
    INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem)
    SELECT nextval('norda_fis.sq_apuracao_difal'), a.id_apuracao_icms, s.uf, s.origem
      FROM difal_estado s
     WHERE NOT EXISTS (SELECT 1 FROM norda_fis.apuracao_difal t
                        WHERE t.id_apuracao_icms = a.id_apuracao_icms AND t.uf = s.uf AND t.origem = s.origem)
     ORDER BY s.origem, s.uf;
    UPDATE norda_fis.apuracao_difal t
       SET valor_saida_difal = CASE WHEN s.origem = 'D' THEN s.saida ELSE 0 END,
           valor_saida_fcp = CASE WHEN s.origem = 'F' THEN s.saida ELSE 0 END,
           valor_devolucao_difal = s.devolucao
      FROM difal_estado s
     WHERE t.id_apuracao_icms = a.id_apuracao_icms AND t.uf = s.uf AND t.origem = s.origem;
    DROP TABLE difal_estado;

    UPDATE norda_fis.apuracao_difal t
       SET saldo_credor_periodo_anterior = coalesce((
               SELECT coalesce(ant.saldo_credor_transportar, 0)
                 FROM norda_fis.apuracao_difal ant
                WHERE ant.id_apuracao_icms = pkg_apuracao_icms_st.apuracao_anterior(a)
                  AND ant.uf = t.uf AND ant.origem = t.origem
                LIMIT 1), 0)
     WHERE t.id_apuracao_icms = a.id_apuracao_icms;

    UPDATE norda_fis.apuracao_difal t
       SET saldo_devedor = greatest(c.saldo, 0),
           imposto_recolher = CASE WHEN c.saldo > 0 THEN greatest(c.saldo - c.deducao, 0) ELSE 0 END,
           -- 2016 nets the rows' credits below, from here.
           saldo_credor_transportar = CASE WHEN v_um_saldo THEN greatest(-c.saldo, 0) ELSE t.saldo_credor_transportar END
      FROM (SELECT d.id_apuracao_difal,
                   d.valor_saida_difal + d.valor_saida_fcp + coalesce(j.outro_debito, 0) + coalesce(j.estorno_credito, 0)
                   - (d.valor_entrada_difal + coalesce(j.estorno_debito, 0) + coalesce(j.outro_credito, 0)
                      + d.saldo_credor_periodo_anterior + d.valor_devolucao_difal) AS saldo,
                   coalesce(j.deducao, 0) AS deducao
              FROM norda_fis.apuracao_difal d
              LEFT JOIN (SELECT i.id_apuracao_difal,
                                sum(i.valor) FILTER (WHERE h.tipo = 'D' AND coalesce(h.estorno, 0) = 0) AS outro_debito,
                                sum(i.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1) AS estorno_credito,
                                sum(i.valor) FILTER (WHERE h.tipo = 'C' AND coalesce(h.estorno, 0) = 0) AS outro_credito,
                                sum(i.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1) AS estorno_debito,
                                sum(i.valor) FILTER (WHERE h.tipo = 'E' AND coalesce(h.estorno, 0) = 0) AS deducao
                           FROM norda_fis.apuracao_difal_item i
                           JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
                          GROUP BY i.id_apuracao_difal) j ON j.id_apuracao_difal = d.id_apuracao_difal
             WHERE d.id_apuracao_icms = a.id_apuracao_icms) c
     WHERE t.id_apuracao_difal = c.id_apuracao_difal;

    -- The 2016 file (layout 010) has one balance of a state's DIFAL and poverty fund: the credit of one
    -- of the state's rows is taken off the debt of the others (the DIFAL row's first, then the poverty
    -- fund's), so each row keeps its own guide and what the rows owe and carry adds up to the one
    -- balance. What is left of the credit stays with the rows that had it, in the same order, as
    -- their credit to carry (the panels read it there: no total of one row gives it).
    IF v_um_saldo THEN
        UPDATE norda_fis.apuracao_difal t
           SET saldo_devedor = greatest(n.saldo, 0),
               imposto_recolher = CASE WHEN n.saldo > 0 THEN greatest(n.saldo - n.deducao, 0) ELSE 0 END,
               saldo_credor_transportar = greatest(-n.saldo, 0)
          FROM (SELECT x.id_apuracao_difal, x.deducao,
                       CASE WHEN x.saldo > 0 THEN x.saldo - least(x.saldo, greatest(x.credito - x.debito_antes, 0))
                            ELSE x.saldo + least(-x.saldo, greatest(x.absorvido - x.credito_antes, 0)) END AS saldo
                  FROM (SELECT y.*,
                               sum(greatest(-y.saldo, 0)) OVER (PARTITION BY y.uf) AS credito,
                               least(sum(greatest(y.saldo, 0)) OVER (PARTITION BY y.uf),
                                     sum(greatest(-y.saldo, 0)) OVER (PARTITION BY y.uf)) AS absorvido,
                               coalesce(sum(greatest(y.saldo, 0)) OVER (PARTITION BY y.uf ORDER BY y.origem,
                                   y.id_apuracao_difal ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS debito_antes,
                               coalesce(sum(greatest(-y.saldo, 0)) OVER (PARTITION BY y.uf ORDER BY y.origem,
                                   y.id_apuracao_difal ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS credito_antes
                          FROM (SELECT d.id_apuracao_difal, d.uf, d.origem,
                                       CASE WHEN d.saldo_devedor > 0 THEN d.saldo_devedor
                                            ELSE -d.saldo_credor_transportar END AS saldo,
                                       coalesce((SELECT sum(i.valor) FROM norda_fis.apuracao_difal_item i
                                                   JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
                                                  WHERE i.id_apuracao_difal = d.id_apuracao_difal AND h.tipo = 'E'
                                                    AND coalesce(h.estorno, 0) = 0), 0) AS deducao
                                  FROM norda_fis.apuracao_difal d
                                 WHERE d.id_apuracao_icms = a.id_apuracao_icms) y) x) n
         WHERE t.id_apuracao_difal = n.id_apuracao_difal;
    END IF;
END;
$$;
