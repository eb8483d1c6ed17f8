-- The assessment's package: statutory file layout codes of a period, read from
-- norda_fis.versao_leiaute. Null for a day before the first layout of the kind; the newest layout
-- stays in force until a newer row is added.
CREATE SCHEMA IF NOT EXISTS pkg_apuracao_icms;

CREATE FUNCTION pkg_apuracao_icms.versao_leiaute(p_tipo text, p_data timestamp) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT codigo
      FROM norda_fis.versao_leiaute
     WHERE tipo = p_tipo
       AND inicio_vigencia <= p_data
     ORDER BY inicio_vigencia DESC
     LIMIT 1
$$;

CREATE FUNCTION pkg_apuracao_icms.buscaversaoefdfiscal(p_data timestamp) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT pkg_apuracao_icms.versao_leiaute('EFD', p_data) $$;

CREATE FUNCTION pkg_apuracao_icms.buscaversaopgvat(p_data timestamp) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT pkg_apuracao_icms.versao_leiaute('PGVAT', p_data) $$;

CREATE FUNCTION pkg_apuracao_icms.buscaversaodief(p_data timestamp) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT pkg_apuracao_icms.versao_leiaute('DIEF', p_data) $$;

-- ---------------------------------------------------------------------------------------------
-- Companies the session's user may see (norda.usuario_empresa): 1 or 0. A user without a row for
-- the company does not see it.
CREATE FUNCTION norda.permissao_empresa(p_codigo_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE
               WHEN EXISTS (SELECT 1 FROM norda.usuario_empresa
                             WHERE usuario = norda.usuario_sessao() AND codigo_empresa = p_codigo_empresa) THEN 1
               ELSE 0
           END
$$;

-- CNPJ 99.999.999/9999-99 or CPF 999.999.999-99 of a digits-only text; anything else as it stands.
CREATE FUNCTION norda.formata_cnpj(p_numero text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN p_numero ~ '^\d{14}$' THEN regexp_replace(p_numero, '^(\d{2})(\d{3})(\d{3})(\d{4})(\d{2})$', '\1.\2.\3/\4-\5')
               WHEN p_numero ~ '^\d{11}$' THEN regexp_replace(p_numero, '^(\d{3})(\d{3})(\d{3})(\d{2})$', '\1.\2.\3-\4')
               ELSE p_numero
           END
$$;

-- A state registration in its state's mask (MS 99.999.999-9, SP 999.999.999.999); a person's
-- registration, another state's or anything not all digits as it stands.
CREATE FUNCTION norda.formata_rg_inscricao(p_inscricao text, p_tipo_pessoa text, p_uf text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN coalesce(p_tipo_pessoa, 'J') = 'F' THEN p_inscricao
               WHEN p_uf = 'MS' AND p_inscricao ~ '^\d{9}$'
                   THEN regexp_replace(p_inscricao, '^(\d{2})(\d{3})(\d{3})(\d)$', '\1.\2.\3-\4')
               WHEN p_uf = 'SP' AND p_inscricao ~ '^\d{12}$'
                   THEN regexp_replace(p_inscricao, '^(\d{3})(\d{3})(\d{3})(\d{3})$', '\1.\2.\3.\4')
               ELSE p_inscricao
           END
$$;
