-- The CAT 66/2018 adjustments of an assessment for one note kind ('S' outgoing, 'E' incoming).
--
-- The assessment's CAT 66 adjustments (tipo_ajuste PC) of notes of that kind, and the book
-- observations they hang under, are replaced by one adjustment per note, CFOP and CST whose GIA
-- values and EFD C190/D190 values differ in accounting value, ICMS base or ICMS, carrying the
-- differences (GIA minus C190/D190: base, ICMS, and the accounting value as "other values") and the
-- code of norda_fis.portaria_cat66_codigo for the CST and kind (a CST without a code gets none).
-- The GIA side reads as the GIA declares: by issue date for outgoing notes, entry date for incoming;
-- no 1602/5602, no 5927 outside SP, no interstate CFOPs of the states with GIA code 09, 11 or 26
-- (an incoming CT-e from 26 with a 6xxx CFOP stays), no cancelled or denied note, and for outgoing
-- notes none left out of the books' totals nor lines that carry no value. The C190/D190 side reads
-- the notes in force by entry or exit date. Notes of block C count when the company generates C197
-- for the rule, those of block D when it generates D197. Each note's adjustments hang under one
-- observation of the note, which C195/D195 write.
-- Works on the assessment row it is given (its own company and period), refuses a closed one and
-- fails on norda.falhar like every step.
CREATE FUNCTION pkg_apuracao_icms.atualiza_portaria_cat66(p_codigo_empresa numeric, p_id_apuracao_icms numeric,
                                                         p_data_inicial timestamp, p_data_final timestamp,
                                                         p_consolidar_empresa_cnpj numeric, p_tipo_nota varchar)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    c_observacao CONSTANT varchar := 'Ajustes da Portaria CAT 66/2018';
    a norda_fis.apuracao_icms;
    e norda_fis.empresa;
    v_tipo numeric;
    v_observacoes numeric[];
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms.atualiza_portaria_cat66');
    IF p_tipo_nota IS NULL OR p_tipo_nota NOT IN ('S', 'E') THEN
        RAISE EXCEPTION 'Tipo de nota % inválido (S saídas, E entradas).', coalesce(p_tipo_nota, 'nulo');
    END IF;
    a := pkg_apuracao_icms.apuracao_para_apurar(p_id_apuracao_icms, 0);
    SELECT * INTO e FROM norda_fis.empresa WHERE codigo_empresa = a.codigo_empresa;
    v_tipo := CASE p_tipo_nota WHEN 'S' THEN 1 ELSE 0 END;

    WITH apagados AS (
        DELETE FROM norda_nfe.nota_fiscal_ajuste j
         USING norda_nfe.nota_fiscal n
         WHERE n.id_nota_fiscal = j.id_nota_fiscal AND n.tipo_documento = v_tipo
           AND j.id_apuracao_icms = a.id_apuracao_icms AND j.tipo_ajuste = 'PC'
        RETURNING j.id_observacao_livro)
    SELECT array_agg(DISTINCT id_observacao_livro) INTO v_observacoes FROM apagados;
    DELETE FROM norda_fis.observacao_livro o
     WHERE o.id_observacao_livro = ANY (v_observacoes) AND o.descricao = c_observacao
       AND NOT EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal_ajuste j WHERE j.id_observacao_livro = o.id_observacao_livro);

    WITH diferencas AS (
    SELECT d.id_nota_fiscal, d.cfop, d.cst, c.cod_ajuste, c.descricao, max(d.aliquota) AS aliquota,
           sum(d.base_gia) - sum(d.base_c190) AS base, sum(d.icms_gia) - sum(d.icms_c190) AS icms,
           sum(d.vc_gia) - sum(d.vc_c190) AS outros
      FROM (SELECT v.id_nota_fiscal, trunc(v.cfop) AS cfop, lpad(trim(v.cst_icms), 3, '0') AS cst,
                   coalesce(v.aliquota_icms, 0) AS aliquota,
                   CASE WHEN g.gia THEN v.base_calculo_icms ELSE 0 END AS base_gia,
                   CASE WHEN g.gia THEN v.valor_icms ELSE 0 END AS icms_gia,
                   CASE WHEN g.gia THEN v.valor_contabil ELSE 0 END AS vc_gia,
                   CASE WHEN g.c190 THEN v.base_calculo_icms ELSE 0 END AS base_c190,
                   CASE WHEN g.c190 THEN v.valor_icms ELSE 0 END AS icms_c190,
                   CASE WHEN g.c190 THEN v.valor_contabil ELSE 0 END AS vc_c190
              FROM norda_fis.v_nota_item_icms v
              LEFT JOIN norda_mat.estado es ON es.uf = v.uf
             CROSS JOIN LATERAL (
                 SELECT coalesce(
                            CAST(CASE WHEN v_tipo = 1 THEN v.data_emissao ELSE v.data_saida_entrada END AS date)
                                BETWEEN CAST(a.data_inicial AS date) AND CAST(a.data_final AS date)
                            AND v.situacao_nfe NOT IN ('C', 'G') AND v.cfop NOT IN (1602, 5602)
                            AND (v.cfop <> 5927 OR v.uf_empresa = 'SP')
                            AND (NOT (v.cfop BETWEEN 2001 AND 2999 OR v.cfop BETWEEN 6001 AND 6999)
                                 OR es.codigo_uf_gia NOT IN ('09', '11', '26')
                                 OR (v_tipo = 0 AND es.codigo_uf_gia = '26' AND v.especie = 'CTE'
                                     AND CAST(v.cfop AS varchar) LIKE '6%'))
                            AND (v_tipo = 0 OR (v.isenta_valor_contabil <> 1
                                 AND v.valor_contabil + v.base_calculo_icms + v.valor_icms + v.valor_icms_isentas
                                     + v.valor_icms_outras + v.valor_icms_st <> 0)), false) AS gia,
                        coalesce(CAST(v.data_saida_entrada AS date) BETWEEN CAST(a.data_inicial AS date)
                                                                        AND CAST(a.data_final AS date)
                                 AND v.cod_sit NOT IN ('02', '03', '04', '05'), false) AS c190) g
             WHERE v.tipo_documento = v_tipo AND v.cfop IS NOT NULL
               AND v.codigo_empresa = ANY (pkg_apuracao_icms.empresas_grupo(a.codigo_empresa, p_consolidar_empresa_cnpj))
               AND ((v.registro_efd LIKE 'C%' AND coalesce(e.gera_registro_c197_pcat66, 0) = 1)
                    OR (v.registro_efd LIKE 'D%' AND coalesce(e.gera_registro_d197_pcat66, 0) = 1))
               AND (g.gia OR g.c190)) d
      JOIN norda_fis.portaria_cat66_codigo c ON c.cst = d.cst AND c.tipo_nota = p_tipo_nota
     GROUP BY d.id_nota_fiscal, d.cfop, d.cst, c.cod_ajuste, c.descricao
    HAVING sum(d.base_gia) <> sum(d.base_c190) OR sum(d.icms_gia) <> sum(d.icms_c190)
        OR sum(d.vc_gia) <> sum(d.vc_c190)
    ), observacoes AS (
        INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
        SELECT DISTINCT d.id_nota_fiscal, c_observacao FROM diferencas d
        RETURNING id_observacao_livro, id_nota_fiscal)
    INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, cfop, cst,
                                              tipo_ajuste, cod_ajuste, decricao, aliquota_icms, base_calculo_icms,
                                              valor_icms, outros_valores)
    SELECT a.id_apuracao_icms, d.id_nota_fiscal, o.id_observacao_livro, d.cfop, d.cst, 'PC', d.cod_ajuste,
           d.descricao, d.aliquota, d.base, d.icms, d.outros
      FROM diferencas d
      JOIN observacoes o ON o.id_nota_fiscal = d.id_nota_fiscal;
END;
$$;
