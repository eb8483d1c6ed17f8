-- The fiscal documents of a period that are not final, as the assessment and the files see them.
-- Under 'ICMS/IPI': every document the company issued itself (emitente 0) in the period (outgoing by
-- issue date, incoming by entry date) whose electronic authorisation is not done: typed and not
-- sent, in processing (103, 105), rejected (any other answer than authorised, cancelled, denied or
-- voided), or issued in contingency and not authorised yet. Under 'PIS/COFINS': lines in force
-- without a PIS or COFINS situation code (the assessment of those taxes reads them; the ICMS/IPI
-- callers leave them out).
-- forma_emissao names the issuing mode: 'Normal', 'Contigencia' (as the host writes it: paper
-- form, the federal contingency servers, an offline NFC-e), 'SCAN', 'DPEC', 'FS-DA'.
-- With p_consolidar_empresa_cnpj 1 (the default) the company's registration group is read.
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_fiscal;

CREATE FUNCTION pkg_inconsistencia_fiscal.ppl_inconsistencia_fiscal(
    p_codigo_empresa numeric, p_data_inicial timestamp, p_data_final timestamp,
    p_consolidar_empresa_cnpj numeric DEFAULT 1)
RETURNS TABLE (tipo varchar, origem varchar, codigo_empresa integer, bloco_efd varchar, pdv varchar,
               modelo varchar, especie varchar, serie varchar, documento varchar, forma_emissao varchar,
               data_emissao timestamp(0), data_saida_entrada timestamp(0), situacao varchar,
               descricao_inconsistencia varchar, apuracao varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM norda.falha_simulada('pkg_inconsistencia_fiscal.ppl_inconsistencia_fiscal');
    IF p_data_inicial > p_data_final THEN
        RAISE EXCEPTION 'A data inicial % é posterior à data final %.', to_char(p_data_inicial, 'DD/MM/YYYY'),
            to_char(p_data_final, 'DD/MM/YYYY');
    END IF;
    RETURN QUERY
    WITH n AS (
        SELECT v.*,
               CASE WHEN v.tipo_documento = 1 THEN v.data_emissao ELSE v.data_saida_entrada END AS data_periodo
          FROM norda_fis.v_nota_item_icms v
         WHERE v.codigo_empresa = ANY (pkg_apuracao_icms.empresas_grupo(p_codigo_empresa::integer,
                                                                        p_consolidar_empresa_cnpj))
    ), p AS (
        SELECT * FROM n
         WHERE n.data_periodo >= p_data_inicial AND n.data_periodo < p_data_final::date + 1
    ), d AS (
        SELECT DISTINCT ON (p.id_nota_fiscal) p.*,
               CASE p.tipo_emissao WHEN 1 THEN 'Normal' WHEN 3 THEN 'SCAN' WHEN 4 THEN 'DPEC' WHEN 5 THEN 'FS-DA'
                                   ELSE 'Contigencia' END AS forma_inc,
               CASE
                   WHEN p.tipo_emissao <> 1 THEN 'Documento emitido em contingência e ainda não autorizado'
                   WHEN p.codigo_status_sefaz IS NULL THEN 'Documento digitado e não transmitido'
                   WHEN p.codigo_status_sefaz IN (103, 105) THEN 'Documento em processamento'
                   ELSE 'Documento rejeitado (status ' || p.codigo_status_sefaz || ')'
               END AS descricao_inc
          FROM p
         WHERE p.emitente = 0 AND p.situacao_nfe = 'D'
         ORDER BY p.id_nota_fiscal
    )
    SELECT (CASE WHEN d.tipo_documento = 1 THEN 'Saída' ELSE 'Entrada' END)::varchar, d.origem::varchar,
           d.codigo_empresa, d.registro_efd::varchar, NULL::varchar, d.modelo::varchar, d.especie::varchar,
           d.serie::varchar, d.documento::varchar, d.forma_inc::varchar, d.data_emissao, d.data_saida_entrada,
           d.situacao_nfe::varchar, d.descricao_inc::varchar, 'ICMS/IPI'::varchar
      FROM d
    UNION ALL
    SELECT DISTINCT (CASE WHEN p.tipo_documento = 1 THEN 'Saída' ELSE 'Entrada' END)::varchar, p.origem::varchar,
           p.codigo_empresa, p.registro_efd::varchar, NULL::varchar, p.modelo::varchar, p.especie::varchar,
           p.serie::varchar, p.documento::varchar,
           (CASE p.tipo_emissao WHEN 1 THEN 'Normal' WHEN 3 THEN 'SCAN' WHEN 4 THEN 'DPEC' WHEN 5 THEN 'FS-DA'
                                ELSE 'Contigencia' END)::varchar,
           p.data_emissao, p.data_saida_entrada, p.situacao_nfe::varchar,
           'Item sem CST de PIS ou COFINS'::varchar, 'PIS/COFINS'::varchar
      FROM p
     WHERE p.id_item_nota IS NOT NULL AND p.situacao_nfe NOT IN ('C', 'G', 'I')
       AND (p.cst_pis IS NULL OR p.cst_cofins IS NULL);
END;
$$;
