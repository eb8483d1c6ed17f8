-- Invented document numbers that carry valid check digits, for the demo company's documents, the
-- month generator and the tests' fixtures: CNPJ, CPF, state registrations and NF-e access keys.
CREATE SCHEMA IF NOT EXISTS demo;

-- Sum of digit i times weight i.
CREATE FUNCTION demo.soma_pesos(p_digitos text, p_pesos int[]) RETURNS int
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT sum(substr(p_digitos, i, 1)::int * p_pesos[i])::int FROM generate_subscripts(p_pesos, 1) AS i
$$;

-- The usual modulus-11 digit: 11 minus the remainder, 0 when the remainder is 0 or 1.
CREATE FUNCTION demo.dv11(p_soma int) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN p_soma % 11 < 2 THEN 0 ELSE 11 - p_soma % 11 END::text $$;

-- A CNPJ from its first eight digits (the company) and the establishment number.
CREATE FUNCTION demo.cnpj(p_raiz bigint, p_filial int DEFAULT 1) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    d text := lpad((p_raiz % 100000000)::text, 8, '0') || lpad((p_filial % 10000)::text, 4, '0');
BEGIN
    d := d || demo.dv11(demo.soma_pesos(d, ARRAY[5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]));
    RETURN d || demo.dv11(demo.soma_pesos(d, ARRAY[6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]));
END;
$$;

CREATE FUNCTION demo.cpf(p_base bigint) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    d text := lpad((p_base % 1000000000)::text, 9, '0');
BEGIN
    d := d || demo.dv11(demo.soma_pesos(d, ARRAY[10, 9, 8, 7, 6, 5, 4, 3, 2]));
    RETURN d || demo.dv11(demo.soma_pesos(d, ARRAY[11, 10, 9, 8, 7, 6, 5, 4, 3, 2]));
END;
$$;

-- A state registration of a legal entity in MS, SP, GO, PR or MT (the states of the demo's
-- participants); null for any other state.
CREATE FUNCTION demo.inscricao_estadual(p_uf text, p_base bigint) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    d text;
BEGIN
    CASE upper(p_uf)
    WHEN 'MS', 'GO' THEN
        -- GO numbers from 11000000 on never fall into its range of special digits.
        d := CASE upper(p_uf) WHEN 'MS' THEN '28' ELSE '11' END || lpad((p_base % 1000000)::text, 6, '0');
        IF d = '11094402' THEN d := '11094403'; END IF;
        RETURN d || demo.dv11(demo.soma_pesos(d, ARRAY[9, 8, 7, 6, 5, 4, 3, 2]));
    WHEN 'SC' THEN
        d := lpad((p_base % 100000000)::text, 8, '0');
        RETURN d || demo.dv11(demo.soma_pesos(d, ARRAY[9, 8, 7, 6, 5, 4, 3, 2]));
    WHEN 'PR' THEN
        d := lpad((p_base % 100000000)::text, 8, '0');
        d := d || demo.dv11(demo.soma_pesos(d, ARRAY[3, 2, 7, 6, 5, 4, 3, 2]));
        RETURN d || demo.dv11(demo.soma_pesos(d, ARRAY[4, 3, 2, 7, 6, 5, 4, 3, 2]));
    WHEN 'MT' THEN
        d := lpad((p_base % 10000000000)::text, 10, '0');
        RETURN d || demo.dv11(demo.soma_pesos(d, ARRAY[3, 2, 9, 8, 7, 6, 5, 4, 3, 2]));
    WHEN 'SP' THEN
        -- Both digits are the last figure of the remainder.
        d := lpad((p_base % 100000000)::text, 8, '0');
        d := d || (demo.soma_pesos(d, ARRAY[1, 3, 4, 5, 6, 7, 8, 10]) % 11 % 10)::text || lpad((p_base % 100)::text, 2, '0');
        RETURN d || (demo.soma_pesos(d, ARRAY[3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2]) % 11 % 10)::text;
    ELSE
        RETURN NULL;
    END CASE;
END;
$$;

-- The 44-digit access key of an electronic document: state, year and month of issue, issuer's
-- CNPJ, model, series, number, form of issue, a code of the document and the check digit
-- (modulus 11 with weights 2 to 9 from the right).
CREATE FUNCTION demo.chave_acesso(p_uf text, p_emissao timestamp, p_cnpj text, p_modelo text, p_serie text,
                                  p_numero text, p_tipo_emissao int DEFAULT 1) RETURNS varchar
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    d text;
    soma int := 0;
    i int;
BEGIN
    d := lpad((SELECT codigo_ibge::text FROM norda_mat.estado WHERE uf = upper(p_uf)), 2, '0')
         || to_char(p_emissao, 'YYMM') || lpad(norda.so_numero(p_cnpj), 14, '0') || lpad(p_modelo, 2, '0')
         || lpad(coalesce(nullif(norda.so_numero(p_serie), ''), '0'), 3, '0')
         || lpad(right(norda.so_numero(p_numero), 9), 9, '0') || p_tipo_emissao::text
         || lpad(((norda.so_numero(p_numero)::bigint * 7919 + 13) % 100000000)::text, 8, '0');
    FOR i IN 1..43 LOOP
        soma := soma + substr(d, 44 - i, 1)::int * (2 + (i - 1) % 8);
    END LOOP;
    RETURN d || demo.dv11(soma);
END;
$$;
