-- The figures of an assessment as the workbench's result panels show them and its closing stores
-- them: the ICMS and IPI totals of a month or of a partial, the ICMS-ST of each state, the DIFAL and
-- the poverty fund of each state. The assessment run's steps write the entries and the state rows
-- these read; the panels, the closing and the books select from here.

-- The ICMS and IPI of the documents of the company's registration group (same trimmed CNPJ and
-- state registration) within the dates, as the EFD's block E takes them from the documents' lines:
-- debits on CFOP 5, 6 and 7 (5605 aside) and on 1605, credits on CFOP 1, 2 and 3 (1605 aside) and on
-- 5605. Outgoing documents count by issue date, incoming ones by entry date (the whole last day); a
-- cancelled, denied or voided number counts nothing, and a document booked late (COD_SIT 01, 07)
-- is no debit of the month but a special debit (extemporaneo).
-- The lines are the rows of p_linhas, the item view norda_fis.v_nota_item_icms or a relation of its
-- rows with at least these columns: codigo_empresa, id_item_nota, situacao_nfe, tipo_documento,
-- data_emissao, data_saida_entrada, cod_sit, cfop, valor_icms and vlr_ipi_item (an EFD run passes
-- its month's work table, which holds the view's rows of the month for its company group).
-- With p_so_tardios only the lines booked late are read: icms_extemporaneo is the same figure and the
-- others are those lines' alone, for a caller that needs the late ICMS and not a pass over every line.
CREATE FUNCTION pkg_apuracao_icms.impostos_das_linhas(p_linhas regclass, p_codigo_empresa numeric,
                                                      p_data_inicial timestamp, p_data_final timestamp,
                                                      p_so_tardios boolean DEFAULT false)
RETURNS TABLE (icms_debito numeric, icms_credito numeric, ipi_debito numeric, ipi_credito numeric,
               icms_extemporaneo numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY EXECUTE format($q$
    WITH grupo AS (
        SELECT g.codigo_empresa
          FROM norda_fis.empresa e
          JOIN norda_fis.empresa g ON trim(g.cgc) = trim(e.cgc) AND trim(g.inscricao_estadual) = trim(e.inscricao_estadual)
         WHERE e.codigo_empresa = $1
    ), linhas AS (
        SELECT coalesce(v.valor_icms, 0) AS icms, coalesce(v.vlr_ipi_item, 0) AS ipi, v.cod_sit IN ('01', '07') AS tardio,
               CASE WHEN (substr(CAST(v.cfop AS varchar), 1, 1) IN ('5', '6', '7') AND v.cfop <> 5605) OR v.cfop = 1605
                    THEN 'D'
                    WHEN (substr(CAST(v.cfop AS varchar), 1, 1) IN ('1', '2', '3') AND v.cfop <> 1605) OR v.cfop = 5605
                    THEN 'C' END AS lado
          FROM %s v
         WHERE v.codigo_empresa IN (SELECT codigo_empresa FROM grupo)
           AND v.id_item_nota IS NOT NULL
           AND v.situacao_nfe NOT IN ('C', 'G', 'I')
           AND CAST(CASE v.tipo_documento WHEN 1 THEN v.data_emissao ELSE v.data_saida_entrada END AS date)
               BETWEEN CAST($2 AS date) AND CAST($3 AS date)%s
    )
    SELECT coalesce(sum(l.icms) FILTER (WHERE l.lado = 'D' AND NOT l.tardio), 0),
           coalesce(sum(l.icms) FILTER (WHERE l.lado = 'C'), 0),
           coalesce(sum(l.ipi) FILTER (WHERE l.lado = 'D'), 0),
           coalesce(sum(l.ipi) FILTER (WHERE l.lado = 'C'), 0),
           coalesce(sum(l.icms) FILTER (WHERE l.lado = 'D' AND l.tardio), 0)
      FROM linhas l
    $q$, p_linhas, CASE WHEN p_so_tardios THEN $t$ AND v.cod_sit IN ('01', '07')$t$ ELSE '' END)
    USING p_codigo_empresa, p_data_inicial, p_data_final;
END;
$$;

-- Those figures from the item view.
CREATE FUNCTION pkg_apuracao_icms.impostos_documentos(p_codigo_empresa numeric, p_data_inicial timestamp,
                                                      p_data_final timestamp)
RETURNS TABLE (icms_debito numeric, icms_credito numeric, ipi_debito numeric, ipi_credito numeric,
               icms_extemporaneo numeric)
LANGUAGE sql STABLE AS $$
    SELECT * FROM pkg_apuracao_icms.impostos_das_linhas('norda_fis.v_nota_item_icms', p_codigo_empresa,
                                                        p_data_inicial, p_data_final)
$$;

-- The document adjustments the file writes of the month's documents of the company's registration
-- group within the dates, one row per line as the file carries it, with its record (registro) and
-- kind (tipo: DIFAL, FUNDERSUL or CAT66):
--   * D197, under a D100 document in force (not cancelled, its company's postal code naming a city;
--     outgoing by issue date, incoming by the later of entry and issue date) that has an observation
--     with text: under its first observation the rate difference of its purchase lines (their own or
--     their category's code, when the company generates D197; the value as ICMS when the company books
--     it so and its assessment does not book the rate differences itself: gera_ajuste_difal_e110,
--     gera_extra_apuracao_difal_e110) and the FUNDERSUL of its sale lines (from March 2019), each summed per code, item and
--     rate as D197 sums them, under each observation its CAT 66 adjustments summed per code and
--     description, none below zero;
--   * C197, the CAT 66 adjustments of a C100 note in force that is not cancelled (incoming by entry
--     date, outgoing by issue date), under each observation with text, summed as D197 sums them (the
--     note-wide lines of C197 the run has already: the presumed credit is its own entry, the rate
--     difference is paid by E116 from the notes).
-- The CAT 66 lines only for a month whose file carries them: the layouts before 017 (3.1.2) write no
-- CAT 66 adjustment under C195 or D195, so their months count none. The rate difference and
-- FUNDERSUL of D197 likewise only from 014 (3.0.3): the files before it have no D197.
CREATE FUNCTION pkg_apuracao_icms.linhas_ajuste_documentos(p_codigo_empresa numeric, p_data_inicial timestamp,
                                                           p_data_final timestamp)
RETURNS TABLE (registro varchar, id_nota_fiscal numeric, tipo varchar, cod_aj varchar, vl_icms numeric)
LANGUAGE sql STABLE AS $$
    WITH grupo AS (
        SELECT g.codigo_empresa
          FROM norda_fis.empresa e
          JOIN norda_fis.empresa g ON trim(g.cgc) = trim(e.cgc) AND trim(g.inscricao_estadual) = trim(e.inscricao_estadual)
         WHERE e.codigo_empresa = p_codigo_empresa
    ), leiaute AS (
        SELECT coalesce(pkg_apuracao_icms.buscaversaoefdfiscal(p_data_inicial), '') >= '017' AS cat66,
               coalesce(pkg_apuracao_icms.buscaversaoefdfiscal(p_data_inicial), '') >= '014' AS d197
    ), linhas AS (
        -- The view's columns the lines below read, and no other: the list is read twice, so it is
        -- computed in full, and the view's other columns (the Sintegra records' among them) would
        -- be computed for each of the month's transport lines to be dropped.
        SELECT v.id_nota_fiscal, v.codigo_empresa, v.tipo_documento, v.data_emissao, v.id_item_nota,
               v.sequencial_categoria_entrada, v.codigo_produto, v.codigo_material, v.cod_ajuste_difal,
               v.base_calculo_icms_diferencial, v.diferencial_aliquota_icms, v.valor_icms_diferencial,
               v.valor_fundersul
          FROM norda_fis.v_nota_item_icms v
         WHERE v.codigo_empresa IN (SELECT codigo_empresa FROM grupo)
           AND v.registro_efd = 'D100' AND v.cod_sit NOT IN ('02', '03', '04', '05')
           AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
               >= p_data_inicial
           AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
               < p_data_final + interval '1 day'
           AND EXISTS (SELECT 1 FROM norda_fis.empresa e JOIN norda_fin.cep cp ON cp.cep = e.cep
                         JOIN norda_fin.cidade ce ON ce.id_cidade = cp.id_cidade
                        WHERE e.codigo_empresa = v.codigo_empresa)
    ), observacoes AS (
        SELECT DISTINCT ol.id_nota_fiscal, ol.id_observacao_livro
          FROM norda_fis.observacao_livro ol
         WHERE ol.id_nota_fiscal IN (SELECT l.id_nota_fiscal FROM linhas l)
           AND nullif(trim(ol.descricao), '') IS NOT NULL
    ), nota AS (
        SELECT l.*, coalesce(nullif(trim(l.cod_ajuste_difal), ''), nullif(trim(c.codigo_ajuste_dif_aliquota), ''))
                   AS cod_difal,
               e.gerar_registro_d197, e.cons_dif_aliquota_d197,
               coalesce(e.gera_ajuste_difal_e110, 0) = 1 OR coalesce(e.gera_extra_apuracao_difal_e110, 0) = 1
                   AS difal_pela_apuracao,
               coalesce(l.codigo_produto, 'M' || CAST(l.codigo_material AS varchar)) AS cod_item
          FROM linhas l
          JOIN norda_fis.empresa e ON e.codigo_empresa = l.codigo_empresa
          LEFT JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = l.sequencial_categoria_entrada
         WHERE l.id_item_nota IS NOT NULL
           AND EXISTS (SELECT 1 FROM observacoes o WHERE o.id_nota_fiscal = l.id_nota_fiscal)
    ), ajustes AS (
        SELECT n.id_nota_fiscal, 0 AS id_observacao_livro, 'DIFAL' AS tipo, substr(n.cod_difal, 1, 10) AS cod_aj,
               CAST(NULL AS varchar) AS descricao, n.cod_item, sum(n.base_calculo_icms_diferencial) AS base,
               n.diferencial_aliquota_icms AS aliquota,
               sum(CASE WHEN n.cons_dif_aliquota_d197 = 'I' AND NOT n.difal_pela_apuracao
                        THEN n.valor_icms_diferencial ELSE 0 END) AS vl_icms,
               sum(CASE WHEN n.cons_dif_aliquota_d197 = 'O' OR n.difal_pela_apuracao
                        THEN n.valor_icms_diferencial ELSE 0 END) AS vl_outros
          FROM nota n
         WHERE n.tipo_documento = 0 AND n.diferencial_aliquota_icms > 0 AND n.gerar_registro_d197 = 1
           AND n.cod_difal IS NOT NULL AND (SELECT l.d197 FROM leiaute l)
         GROUP BY n.id_nota_fiscal, substr(n.cod_difal, 1, 10), n.cod_item, n.diferencial_aliquota_icms
        UNION
        SELECT n.id_nota_fiscal, 0, 'FUNDERSUL', 'MS70000002', NULL, n.cod_item, 0, 0, sum(n.valor_fundersul), 0
          FROM nota n
         WHERE n.tipo_documento = 1 AND n.data_emissao >= TIMESTAMP '2019-03-01' AND n.valor_fundersul > 0
           AND (SELECT l.d197 FROM leiaute l)
         GROUP BY n.id_nota_fiscal, n.cod_item
        UNION
        SELECT a.id_nota_fiscal, a.id_observacao_livro, 'CAT66', a.cod_ajuste, a.decricao, NULL,
               greatest(sum(a.base_calculo_icms), 0), sum(a.aliquota_icms), greatest(sum(a.valor_icms), 0),
               greatest(sum(a.outros_valores), 0)
          FROM norda_nfe.nota_fiscal_ajuste a
          JOIN observacoes o ON o.id_nota_fiscal = a.id_nota_fiscal AND o.id_observacao_livro = a.id_observacao_livro
         WHERE a.tipo_ajuste = 'PC' AND (SELECT l.cat66 FROM leiaute l)
         GROUP BY a.id_nota_fiscal, a.id_observacao_livro, a.cod_ajuste, a.decricao
    ), notas_c AS (
        SELECT DISTINCT v.id_nota_fiscal
          FROM norda_fis.v_nota_item_icms v
         WHERE v.codigo_empresa IN (SELECT codigo_empresa FROM grupo)
           AND v.registro_efd = 'C100' AND v.cod_sit NOT IN ('02', '03', '04', '05')
           AND CASE v.tipo_documento WHEN 0 THEN v.data_saida_entrada ELSE v.data_emissao END >= p_data_inicial
           AND CASE v.tipo_documento WHEN 0 THEN v.data_saida_entrada ELSE v.data_emissao END
               < p_data_final + interval '1 day'
    ), cat66_c AS (
        SELECT a.id_nota_fiscal, greatest(sum(a.valor_icms), 0) AS vl_icms, a.cod_ajuste
          FROM norda_nfe.nota_fiscal_ajuste a
          JOIN norda_fis.observacao_livro ol ON ol.id_observacao_livro = a.id_observacao_livro
                                             AND ol.id_nota_fiscal = a.id_nota_fiscal
         WHERE a.tipo_ajuste = 'PC' AND (SELECT l.cat66 FROM leiaute l)
           AND a.id_nota_fiscal IN (SELECT n.id_nota_fiscal FROM notas_c n)
           AND nullif(trim(ol.descricao), '') IS NOT NULL
         GROUP BY a.id_nota_fiscal, a.id_observacao_livro, a.cod_ajuste, a.decricao
    )
    SELECT CAST('D197' AS varchar), a.id_nota_fiscal, CAST(a.tipo AS varchar), CAST(a.cod_aj AS varchar),
           round(a.vl_icms, 2)
      FROM ajustes a
    UNION ALL
    SELECT 'C197', c.id_nota_fiscal, 'CAT66', c.cod_ajuste, round(c.vl_icms, 2) FROM cat66_c c
$$;

-- The figure of the own ICMS a document line's code counts in, named as an adjustment entry's
-- history names it (tipo, estorno, extra_apuracao), as block E takes the lines: of the own ICMS
-- (fourth character 0 or 3 to 8), the third character 3 to 5 other debits (D 0 0), 0 to 2 other
-- credits (C 0 0), 6 deductions (E 0 0) and 7 special debits, paid apart from the balance, each with
-- its obligation (D 0 1); no row for a code of no figure.
CREATE FUNCTION pkg_apuracao_icms.figura_ajuste_documento(p_cod_aj varchar)
RETURNS TABLE (tipo varchar, estorno numeric, extra_apuracao numeric)
LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(f.tipo AS varchar), CAST(0 AS numeric), CAST(f.extra AS numeric)
      FROM (SELECT CASE WHEN substr(p_cod_aj, 3, 1) IN ('3', '4', '5', '7') THEN 'D'
                        WHEN substr(p_cod_aj, 3, 1) IN ('0', '1', '2') THEN 'C'
                        WHEN substr(p_cod_aj, 3, 1) = '6' THEN 'E' END AS tipo,
                   CASE WHEN substr(p_cod_aj, 3, 1) = '7' THEN 1 ELSE 0 END AS extra) f
     WHERE f.tipo IS NOT NULL AND substr(p_cod_aj, 4, 1) IN ('0', '3', '4', '5', '6', '7', '8')
$$;

-- Those lines summed by their figure.
CREATE FUNCTION pkg_apuracao_icms.ajustes_documentos(p_codigo_empresa numeric, p_data_inicial timestamp,
                                                     p_data_final timestamp)
RETURNS TABLE (debitos numeric, creditos numeric, deducoes numeric, debitos_especiais numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(d.vl_icms) FILTER (WHERE f.tipo = 'D' AND f.extra_apuracao = 0), 0),
           coalesce(sum(d.vl_icms) FILTER (WHERE f.tipo = 'C'), 0),
           coalesce(sum(d.vl_icms) FILTER (WHERE f.tipo = 'E'), 0),
           coalesce(sum(d.vl_icms) FILTER (WHERE f.tipo = 'D' AND f.extra_apuracao = 1), 0)
      FROM pkg_apuracao_icms.linhas_ajuste_documentos(p_codigo_empresa, p_data_inicial, p_data_final) d
     CROSS JOIN LATERAL pkg_apuracao_icms.figura_ajuste_documento(d.cod_aj) f
$$;

-- The ICMS and IPI totals of the month p_id_apuracao (p_parcial false) or of the partial
-- p_id_apuracao of the month p_id_apuracao_principal (p_parcial true).
--   * A month counts its own adjustment entries and those of its partials, never the copies it holds
--     of its partials' entries; a partial its own. Other debits leave FEEF out; the amounts outside
--     the assessment are, for a month, the fund entries and the extra-assessment debits, for a
--     partial the extra-assessment debits but FUNDEINFRA.
--   * The previous credit: for a month (and a partial that starts on the 1st) the carry of last
--     month's principal; for a later partial the carry of the newest partial of the company that
--     starts earlier in the same month; 0 without one.
--   * The CAT 66 adjustments of the notes (C197, D197) and the other adjustments block D writes under
--     the transport documents (D197) count as the file counts them: their
--     debits among the other debits, their credits among the other credits, their deductions among the
--     deductions, their special debits among the amounts outside the assessment.
--   * The balance is debits - credits (the previous credit among the credits): its positive part is
--     the debit balance, which the deductions reduce to the amount to pay (not below 0); its negative
--     part is the credit carried to next month.
CREATE FUNCTION pkg_apuracao_icms.resumo_apuracao(p_codigo_empresa numeric, p_data_inicial timestamp,
                                                  p_data_final timestamp, p_id_apuracao numeric,
                                                  p_parcial boolean, p_id_apuracao_principal numeric)
RETURNS TABLE (valor_imposto_icms_debito numeric, outros_debitos_icms numeric, estornos_credito_icms numeric,
               total_debito_imposto_icms numeric, valor_imposto_icms_credito numeric, outros_credito_icms numeric,
               estornos_debito_icms numeric, subtotal_icms numeric, saldo_credor_icms numeric, devolucao_icms numeric,
               total_credito_imposto_icms numeric, deducao_icms numeric, saldo_devedor_icms numeric,
               imposto_recolher_icms numeric, saldocr_trans_seguinte_icms numeric, debitos_extra_apuracao numeric,
               valor_imposto_ipi_debito numeric, outros_debitos_ipi numeric, estornos_credito_ipi numeric,
               total_debito_imposto_ipi numeric, valor_imposto_ipi_credito numeric, outros_credito_ipi numeric,
               estornos_debito_ipi numeric, subtotal_ipi numeric, saldo_credor_ipi numeric, devolucao_ipi numeric,
               total_credito_imposto_ipi numeric, deducao_ipi numeric, saldo_devedor_ipi numeric,
               imposto_recolher_ipi numeric, saldocr_trans_seguinte_ipi numeric)
LANGUAGE sql STABLE AS $$
    WITH d AS (
        SELECT * FROM pkg_apuracao_icms.impostos_documentos(p_codigo_empresa, p_data_inicial, p_data_final)
    ), dj AS (
        SELECT * FROM pkg_apuracao_icms.ajustes_documentos(p_codigo_empresa, p_data_inicial, p_data_final)
    ), apuracoes AS (
        SELECT p_id_apuracao AS id
        UNION
        SELECT r.id_apuracao_icms_parcial FROM norda_fis.relacionamento_apuracao_icms r
         WHERE NOT p_parcial AND r.id_apuracao_icms_principal = p_id_apuracao
    ), icms AS (
        SELECT coalesce(sum(i.valor) FILTER (WHERE i.origem <> 'F' AND h.tipo = 'D' AND h.estorno = 0 AND h.extra = 0), 0)
                   AS outros_debitos,
               coalesce(sum(i.valor) FILTER (WHERE h.estorno = 0 AND h.extra = 1 AND
                                                   CASE WHEN p_parcial THEN i.origem <> 'I' AND h.tipo = 'D'
                                                        ELSE i.origem IN ('F', 'U', 'M') AND (h.tipo = 'D' OR i.origem = 'U')
                                                   END), 0) AS extra_apuracao,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1), 0) AS estornos_credito,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 0), 0) AS outros_creditos,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1), 0) AS estornos_debito,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'E' AND h.estorno = 0 AND (p_parcial OR i.origem <> 'U')), 0)
                   AS deducao
          FROM (SELECT x.valor, coalesce(x.origem, 'M') AS origem, x.id_historico_icms
                  FROM norda_fis.apuracao_icms_item x
                 WHERE x.id_apuracao_icms IN (SELECT id FROM apuracoes)
                   AND (p_parcial OR x.id_apuracao_icms_item_parcial IS NULL)) i
          JOIN (SELECT y.id_historico_icms, y.tipo, coalesce(y.estorno, 0) AS estorno,
                       coalesce(y.extra_apuracao, 0) AS extra
                  FROM norda_fis.historico_icms y) h ON h.id_historico_icms = i.id_historico_icms
    ), ipi AS (
        SELECT coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND coalesce(h.estorno, 0) = 0), 0) AS outros_debitos,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND h.estorno = 1), 0) AS estornos_credito,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'C' AND coalesce(h.estorno, 0) = 0), 0) AS outros_creditos,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'D' AND h.estorno = 1), 0) AS estornos_debito,
               coalesce(sum(i.valor) FILTER (WHERE h.tipo = 'E' AND coalesce(h.estorno, 0) = 0), 0) AS deducao
          FROM norda_fis.apuracao_ipi_item i
          JOIN norda_fis.historico_ipi h ON h.id_historico_ipi = i.id_historico_ipi
         WHERE i.id_apuracao_ipi IN (SELECT id FROM apuracoes)
    ), anterior_id AS (
        SELECT CASE WHEN NOT p_parcial OR extract(day FROM p_data_inicial) = 1 THEN
                   (SELECT a.id_apuracao_icms
                      FROM norda_fis.apuracao_icms a
                     WHERE a.codigo_empresa = p_codigo_empresa
                       AND a.id_apuracao_icms <> coalesce(p_id_apuracao_principal, 0)
                       AND CAST(a.data_inicial AS date) = add_months(CAST(p_data_inicial AS date), -1)
                       AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                                        WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms)
                     ORDER BY a.id_apuracao_icms
                     LIMIT 1)
               ELSE
                   (SELECT a.id_apuracao_icms
                      FROM norda_fis.apuracao_icms a
                      JOIN norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_parcial = a.id_apuracao_icms
                     WHERE a.codigo_empresa = p_codigo_empresa
                       AND a.id_apuracao_icms NOT IN (p_id_apuracao, coalesce(p_id_apuracao_principal, 0))
                       AND CAST(a.data_inicial AS date) BETWEEN CAST(date_trunc('month', p_data_inicial) AS date)
                                                            AND CAST(p_data_inicial AS date) - 1
                     ORDER BY a.data_inicial DESC, a.id_apuracao_icms DESC
                     LIMIT 1)
               END AS id
    ), anterior AS (
        SELECT coalesce((SELECT coalesce(a.saldo_credor_transportar, 0) FROM norda_fis.apuracao_icms a
                          WHERE a.id_apuracao_icms = x.id), 0) AS icms,
               coalesce((SELECT coalesce(p.saldo_credor_transportar, 0) FROM norda_fis.apuracao_ipi p
                          WHERE p.id_apuracao_ipi = x.id), 0) AS ipi
          FROM anterior_id x
    ), t AS (
        SELECT d.icms_debito, d.icms_credito, d.ipi_debito, d.ipi_credito, i.outros_debitos + dj.debitos AS outros_debitos,
               i.extra_apuracao + dj.debitos_especiais AS extra_apuracao, i.estornos_credito,
               i.outros_creditos + dj.creditos AS outros_creditos, i.estornos_debito, i.deducao + dj.deducoes AS deducao,
               p.outros_debitos AS outros_debitos_ipi, p.estornos_credito AS estornos_credito_ipi,
               p.outros_creditos AS outros_creditos_ipi, p.estornos_debito AS estornos_debito_ipi,
               p.deducao AS deducao_ipi, an.icms AS anterior_icms, an.ipi AS anterior_ipi,
               d.icms_debito + i.outros_debitos + dj.debitos + i.estornos_credito AS debitos_icms,
               d.icms_credito + i.outros_creditos + dj.creditos + i.estornos_debito + an.icms AS creditos_icms,
               d.ipi_debito + p.outros_debitos + p.estornos_credito AS debitos_ipi,
               d.ipi_credito + p.outros_creditos + p.estornos_debito + an.ipi AS creditos_ipi
          FROM d, dj, icms i, ipi p, anterior an
    )
    SELECT t.icms_debito, t.outros_debitos, t.estornos_credito, t.debitos_icms,
           t.icms_credito, t.outros_creditos, t.estornos_debito, t.creditos_icms - t.anterior_icms,
           t.anterior_icms, 0, t.creditos_icms, t.deducao,
           greatest(t.debitos_icms - t.creditos_icms, 0),
           greatest(greatest(t.debitos_icms - t.creditos_icms, 0) - t.deducao, 0),
           greatest(t.creditos_icms - t.debitos_icms, 0),
           t.extra_apuracao,
           t.ipi_debito, t.outros_debitos_ipi, t.estornos_credito_ipi, t.debitos_ipi,
           t.ipi_credito, t.outros_creditos_ipi, t.estornos_debito_ipi, t.creditos_ipi - t.anterior_ipi,
           t.anterior_ipi, 0, t.creditos_ipi, t.deducao_ipi,
           greatest(t.debitos_ipi - t.creditos_ipi, 0),
           greatest(greatest(t.debitos_ipi - t.creditos_ipi, 0) - t.deducao_ipi, 0),
           greatest(t.creditos_ipi - t.debitos_ipi, 0)
      FROM t
$$;

CREATE SCHEMA IF NOT EXISTS pkg_apuracao_icms_st;
CREATE SCHEMA IF NOT EXISTS pkg_apuracao_difal;

-- The sums of a state row's adjustment entries by the kind of their history.
CREATE FUNCTION pkg_apuracao_icms.itens_estado(p_valor numeric, p_tipo varchar, p_estorno numeric, p_extra numeric,
                                               OUT outros_debitos numeric, OUT debitos numeric,
                                               OUT estornos_credito numeric, OUT outros_creditos numeric,
                                               OUT estornos_debito numeric, OUT deducao numeric)
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_tipo = 'D' AND coalesce(p_estorno, 0) = 0 AND coalesce(p_extra, 0) = 0 THEN p_valor ELSE 0 END,
           CASE WHEN p_tipo = 'D' AND coalesce(p_estorno, 0) = 0 THEN p_valor ELSE 0 END,
           CASE WHEN p_tipo = 'C' AND p_estorno = 1 THEN p_valor ELSE 0 END,
           CASE WHEN p_tipo = 'C' AND coalesce(p_estorno, 0) = 0 THEN p_valor ELSE 0 END,
           CASE WHEN p_tipo = 'D' AND p_estorno = 1 THEN p_valor ELSE 0 END,
           CASE WHEN p_tipo = 'E' AND coalesce(p_estorno, 0) = 0 THEN p_valor ELSE 0 END
$$;

-- ICMS-ST per state of the assessment. The credits are the ressarcimentos of the state's documents
-- (valor_entrada), its returns, the entries and the previous credit; the other debits are every debit
-- entry that is no reversal, those paid outside the assessment too, as E210 and E220 count them (the
-- state's extra-assessment column stands apart); the balance debits - credits
-- is, when positive, the debit balance, which the deductions reduce to the amount to pay (not below
-- 0: deductions beyond the balance are no credit to carry), else the credit carried.
CREATE FUNCTION pkg_apuracao_icms_st.resumo_icms_st(p_id_apuracao_icms numeric)
RETURNS TABLE (id_apuracao_icms_st numeric, uf char(2), codigo_receita_efd varchar, id_tabela_obrigacao_icms numeric,
               data_vencimento_recolher timestamp, valor_imposto_icms_debito numeric, outros_debitos_icms numeric,
               estornos_credito_icms numeric, total_debito_imposto_icms numeric, valor_imposto_icms_credito numeric,
               outros_credito_icms numeric, estornos_debito_icms numeric, subtotal_icms numeric,
               saldo_credor_icms numeric, devolucao_icms numeric, total_credito_imposto_icms numeric,
               deducao_icms numeric, debitos_icms_extra_apuracao numeric, imposto_recolher numeric,
               imposto_recolher_icms numeric, saldo_devedor_icms numeric, saldocr_trans_seguinte_icms numeric)
LANGUAGE sql STABLE AS $$
    SELECT y.*, y.total_debito - y.total_credito,
           CASE WHEN y.total_debito > y.total_credito THEN greatest(y.total_debito - y.total_credito - y.deducao, 0)
                ELSE 0 END,
           greatest(y.total_debito - y.total_credito, 0),
           greatest(y.total_credito - y.total_debito, 0)
      FROM (SELECT r.id_apuracao_icms_st, r.uf, r.codigo_receita_efd, r.id_tabela_obrigacao_icms,
                   r.data_vencimento_recolher,
                   coalesce(r.valor_saida, 0), coalesce(j.outros_debitos, 0), coalesce(j.estornos_credito, 0),
                   coalesce(r.valor_saida, 0) + coalesce(j.estornos_credito, 0) + coalesce(j.outros_debitos, 0)
                       AS total_debito,
                   coalesce(r.valor_entrada, 0), coalesce(j.outros_creditos, 0), coalesce(j.estornos_debito, 0),
                   coalesce(r.valor_entrada, 0) + coalesce(j.estornos_debito, 0) + coalesce(j.outros_creditos, 0)
                       + coalesce(r.valor_devolucao_icms_st, 0),
                   coalesce(r.saldo_credor_periodo_anterior, 0), coalesce(r.valor_devolucao_icms_st, 0),
                   coalesce(r.valor_entrada, 0) + coalesce(j.estornos_debito, 0) + coalesce(j.outros_creditos, 0)
                       + coalesce(r.saldo_credor_periodo_anterior, 0) + coalesce(r.valor_devolucao_icms_st, 0)
                       AS total_credito,
                   coalesce(j.deducao, 0) AS deducao, coalesce(r.valor_icms_extra_apuracao_st, 0)
              FROM norda_fis.apuracao_icms_st r
              LEFT JOIN (SELECT i.id_apuracao_icms_st, sum((s).debitos) AS outros_debitos,
                                sum((s).estornos_credito) AS estornos_credito,
                                sum((s).outros_creditos) AS outros_creditos,
                                sum((s).estornos_debito) AS estornos_debito, sum((s).deducao) AS deducao
                           FROM norda_fis.apuracao_icms_st_item i
                           JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
                          CROSS JOIN LATERAL pkg_apuracao_icms.itens_estado(i.valor, h.tipo, h.estorno,
                                                                            h.extra_apuracao) s
                          GROUP BY i.id_apuracao_icms_st) j ON j.id_apuracao_icms_st = r.id_apuracao_icms_st
             WHERE r.id_apuracao_icms = p_id_apuracao_icms) y
     ORDER BY y.uf
$$;

-- DIFAL (p_origem D) or the poverty fund (F) per state of the assessment; the amounts to pay are the
-- ones the run stored, never below 0: a balance of the credits over the debits is the credit carried
-- to the next month (the closing stores 0 to pay with it); in 2016 the credit the run left the row
-- once it netted the state's rows.
CREATE FUNCTION pkg_apuracao_difal.resumo_difal(p_id_apuracao_icms numeric, p_origem varchar)
RETURNS TABLE (id_apuracao_difal numeric, uf char(2), codigo_receita_efd varchar, id_tabela_obrigacao_icms numeric,
               data_vencimento_recolher timestamp, saldo_devedor numeric, imposto_recolher numeric,
               valor_saida_fcp numeric, valor_entrada_fcp numeric, valor_entrada_difal numeric,
               valor_saida_difal numeric, valor_imposto_difal_debito numeric, outros_debitos_difal numeric,
               estornos_credito_difal numeric, total_debito_imposto_difal numeric,
               valor_imposto_difal_credito numeric, outros_credito_difal numeric, estornos_debito_difal numeric,
               subtotal_difal numeric, saldo_credor_difal numeric, devolucao_difal numeric,
               total_credito_imposto_difal numeric, deducao_difal numeric, imposto_recolher_difal numeric,
               saldo_devedor_difal numeric, saldocr_trans_seguinte_difal numeric)
LANGUAGE sql STABLE AS $$
    SELECT x.*, greatest(x.imposto_recolher, 0),
           CASE WHEN x.imposto_recolher > 0 THEN x.saldo_devedor ELSE 0 END,
           CASE WHEN x.imposto_recolher > 0 THEN 0
                -- 2016's one balance per state: the credit is what the run left the row after netting
                -- the state's rows (the credit it stored, which the closing stores again).
                WHEN z.um_saldo THEN coalesce(z.saldo_credor_transportar, 0)
                ELSE greatest(x.total_credito - x.total_debito, 0) END
      FROM (SELECT r.id_apuracao_difal, r.uf, r.codigo_receita_efd, r.id_tabela_obrigacao_icms,
                   r.data_vencimento_recolher, coalesce(r.saldo_devedor, 0) AS saldo_devedor,
                   coalesce(r.imposto_recolher, 0) AS imposto_recolher,
                   CASE WHEN p_origem = 'D' THEN 0 ELSE coalesce(r.valor_saida_fcp, 0) END,
                   CASE WHEN p_origem = 'D' THEN 0 ELSE coalesce(r.valor_entrada_fcp, 0) END,
                   CASE WHEN p_origem = 'F' THEN 0 ELSE coalesce(r.valor_entrada_difal, 0) END,
                   CASE WHEN p_origem = 'F' THEN 0 ELSE coalesce(r.valor_saida_difal, 0) END,
                   coalesce(r.valor_saida_difal, 0) + coalesce(r.valor_saida_fcp, 0),
                   coalesce(j.debitos, 0), coalesce(j.estornos_credito, 0),
                   coalesce(r.valor_saida_difal, 0) + coalesce(r.valor_saida_fcp, 0) + coalesce(j.estornos_credito, 0)
                       + coalesce(j.debitos, 0) AS total_debito,
                   e.entrada, coalesce(j.outros_creditos, 0), coalesce(j.estornos_debito, 0),
                   e.entrada + coalesce(j.estornos_debito, 0) + coalesce(j.outros_creditos, 0)
                       + coalesce(r.valor_devolucao_difal, 0),
                   coalesce(r.saldo_credor_periodo_anterior, 0), coalesce(r.valor_devolucao_difal, 0),
                   e.entrada + coalesce(j.estornos_debito, 0) + coalesce(j.outros_creditos, 0)
                       + coalesce(r.saldo_credor_periodo_anterior, 0) + coalesce(r.valor_devolucao_difal, 0)
                       AS total_credito,
                   coalesce(j.deducao, 0)
              FROM norda_fis.apuracao_difal r
             CROSS JOIN LATERAL (SELECT coalesce(CASE WHEN p_origem = 'D' THEN r.valor_entrada_difal
                                                      ELSE r.valor_entrada_fcp END, 0) AS entrada) e
              LEFT JOIN (SELECT i.id_apuracao_difal, sum((s).debitos) AS debitos,
                                sum((s).estornos_credito) AS estornos_credito,
                                sum((s).outros_creditos) AS outros_creditos,
                                sum((s).estornos_debito) AS estornos_debito, sum((s).deducao) AS deducao
                           FROM norda_fis.apuracao_difal_item i
                           JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
                          CROSS JOIN LATERAL pkg_apuracao_icms.itens_estado(i.valor, h.tipo, h.estorno,
                                                                            h.extra_apuracao) s
                          GROUP BY i.id_apuracao_difal) j ON j.id_apuracao_difal = r.id_apuracao_difal
             WHERE r.id_apuracao_icms = p_id_apuracao_icms AND r.origem = p_origem) x
     CROSS JOIN LATERAL (SELECT pkg_apuracao_icms.buscaversaoefdfiscal(ap.data_inicial) = '010' AS um_saldo,
                                r.saldo_credor_transportar
                           FROM norda_fis.apuracao_difal r
                           JOIN norda_fis.apuracao_icms ap ON ap.id_apuracao_icms = r.id_apuracao_icms
                          WHERE r.id_apuracao_difal = x.id_apuracao_difal) z
     ORDER BY x.uf
$$;
