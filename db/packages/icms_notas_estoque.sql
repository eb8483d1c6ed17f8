-- The ICMS of a stock note from its tax rows, as the host's functions give it: the base, the tax and
-- the rate of its taxed ICMS rows (tax kind 1, taxation 1), 0 when it has none. The sales side takes
-- the outgoing note's number (norda_mat.nota_saida), the purchase side the incoming one's
-- (norda_mat.nota_entrada).
CREATE FUNCTION norda_fis.base_icms(p_sequencial_nota_saida numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(t.base_calculo), 0)
      FROM norda_fis.tributacao_saida t
     WHERE t.sequencial_nota_saida = p_sequencial_nota_saida
       AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1
$$;

CREATE FUNCTION norda_fis.valor_icms(p_sequencial_nota_saida numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(t.imposto_debitado), 0)
      FROM norda_fis.tributacao_saida t
     WHERE t.sequencial_nota_saida = p_sequencial_nota_saida
       AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1
$$;

-- The greatest rate when the rows were taxed at several.
CREATE FUNCTION norda_fis.aliquota_icms(p_sequencial_nota_saida numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(t.aliquota), 0)
      FROM norda_fis.tributacao_saida t
     WHERE t.sequencial_nota_saida = p_sequencial_nota_saida
       AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1
$$;

CREATE FUNCTION norda_mat.f_base_icms(p_sequencial_nota_entrada numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(t.base_calculo), 0)
      FROM norda_mat.tributacao_entrada t
     WHERE t.sequencial_nota_entrada = p_sequencial_nota_entrada
       AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1
$$;

CREATE FUNCTION norda_mat.f_valor_icms(p_sequencial_nota_entrada numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(t.imposto_creditado), 0)
      FROM norda_mat.tributacao_entrada t
     WHERE t.sequencial_nota_entrada = p_sequencial_nota_entrada
       AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1
$$;

CREATE FUNCTION norda_mat.f_aliquota_icms(p_sequencial_nota_entrada numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(t.aliquota), 0)
      FROM norda_mat.tributacao_entrada t
     WHERE t.sequencial_nota_entrada = p_sequencial_nota_entrada
       AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1
$$;

-- The accounting value of an outgoing note of the company issued in the period, for one CFOP and
-- rate: the bases of its ICMS rows of that CFOP and rate, taxed, exempt or other alike (together
-- they make up the note's value); 0 for a note of another company or another period. A row without
-- a rate counts as rate 0.
CREATE SCHEMA IF NOT EXISTS pkg_nota_saida;
CREATE FUNCTION pkg_nota_saida.valor_contabil_cfop_aliquota(p_data_inicial timestamp, p_data_final timestamp,
                                                            p_codigo_empresa numeric, p_cfop numeric,
                                                            p_sequencial_nota_saida numeric, p_aliquota numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(t.base_calculo), 0)
      FROM norda_fis.tributacao_saida t
      JOIN norda_mat.nota_saida s ON s.sequencial_nota_saida = t.sequencial_nota_saida
      JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = s.id_nota_fiscal
     WHERE t.sequencial_nota_saida = p_sequencial_nota_saida
       AND t.codigo_tipo_imposto = 1
       AND t.codigo_natureza_operacao = p_cfop
       AND coalesce(t.aliquota, 0) = coalesce(p_aliquota, 0)
       AND n.codigo_empresa = p_codigo_empresa
       AND n.data_emissao >= date_trunc('day', p_data_inicial)
       AND n.data_emissao < date_trunc('day', p_data_final) + interval '1 day'
$$;
