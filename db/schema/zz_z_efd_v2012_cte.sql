-- Stand-ins of the host objects the EFD files of 2012 read for the CT-e the company issued: the
-- state's IBGE code, the access key of a CT-e from its freight bill, and the voided CT-e numbers as
-- the materials schema lists them. The voided numbers are those kept once in
-- norda_fis.inutilizacao_cte (one row per number), which the later files read through pkg_cte.

-- The series a freight bill was issued under and the company that issued it.
ALTER TABLE norda_pec.frete_ctrc
    ADD COLUMN IF NOT EXISTS codigo_empresa integer REFERENCES norda_fis.empresa,
    ADD COLUMN IF NOT EXISTS serie          varchar(5);

-- A state's two-digit IBGE code (null for a state the table has not).
CREATE OR REPLACE FUNCTION norda.codigo_uf_ibge(p_uf text) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT e.codigo_ibge FROM norda_mat.estado e WHERE e.uf = upper(trim(p_uf))
$$;

-- The 44-digit access key of a CT-e: the state's IBGE code (2), year and month of issue (4), the
-- issuer's CNPJ (14), the model (2), the series (3; 0 for a single series), the number (9), the form
-- of issue (1, normal), the key's own code (8, from the freight bill's id, so a bill always gets the
-- same key) and the check digit: modulus 11 of the 43 digits with weights 2 to 9 from the right,
-- 11 minus the remainder, 0 when the remainder is 0 or 1. Null when the state, the date, the company's
-- CNPJ or the number is missing, or when a part is longer than its place (the key would be another).
CREATE OR REPLACE FUNCTION norda_nfe.chave_acesso_cte(p_codigo_uf numeric, p_data_emissao timestamp,
                                                      p_codigo_empresa numeric, p_modelo numeric,
                                                      p_serie text, p_numero numeric, p_id numeric)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_cnpj  text := norda_mat.cnpj(CAST(p_codigo_empresa AS integer));
    v_serie text := coalesce(nullif(norda.so_numero(p_serie), ''), '0');
    v_chave text;
    v_soma  integer := 0;
    i       integer;
BEGIN
    IF p_codigo_uf IS NULL OR p_data_emissao IS NULL OR p_numero IS NULL OR coalesce(v_cnpj, '') = ''
       OR p_codigo_uf NOT BETWEEN 10 AND 99 OR length(v_cnpj) > 14 OR length(v_serie) > 3
       OR p_numero NOT BETWEEN 0 AND 999999999 OR coalesce(p_modelo, 57) NOT BETWEEN 0 AND 99 THEN
        RETURN NULL;
    END IF;
    v_chave := CAST(CAST(p_codigo_uf AS integer) AS text) || to_char(p_data_emissao, 'YYMM') || lpad(v_cnpj, 14, '0')
               || lpad(CAST(CAST(coalesce(p_modelo, 57) AS integer) AS text), 2, '0') || lpad(v_serie, 3, '0')
               || lpad(CAST(CAST(p_numero AS bigint) AS text), 9, '0') || '1'
               || lpad(CAST(CAST(abs(coalesce(p_id, 0)) AS bigint) % 100000000 AS text), 8, '0');
    FOR i IN 1..43 LOOP
        v_soma := v_soma + CAST(substr(v_chave, 44 - i, 1) AS integer) * (2 + (i - 1) % 8);
    END LOOP;
    RETURN v_chave || CASE WHEN v_soma % 11 < 2 THEN 0 ELSE 11 - v_soma % 11 END;
END;
$$;

-- Each CT-e number voided in the period (its first and last day, the last one whole), of every
-- company: the caller keeps its company's rows.
CREATE SCHEMA IF NOT EXISTS pkg_inutilizacao_cte;
CREATE OR REPLACE FUNCTION pkg_inutilizacao_cte.ppl_inutilizacao_cte(p_data_inicial timestamp, p_data_final timestamp)
RETURNS TABLE (codigo_empresa integer, serie varchar, numero varchar, data_criacao timestamp)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_inutilizacao_cte.ppl_inutilizacao_cte');
    RETURN QUERY SELECT i.codigo_empresa, i.serie, i.numero, CAST(i.data_criacao AS timestamp)
                   FROM norda_fis.inutilizacao_cte i
                  WHERE i.data_criacao >= p_data_inicial AND i.data_criacao < p_data_final + interval '1 day'
                  ORDER BY i.codigo_empresa, i.serie, length(i.numero), i.numero;
END;
$$;

-- The voided CT-e number ranges as the materials schema kept them: the same ranges, with the same
-- columns, as norda_fis.cte_inutilizacao.
CREATE OR REPLACE VIEW norda_mat.inutilizacao_cte AS
SELECT c.* FROM norda_fis.cte_inutilizacao c;
