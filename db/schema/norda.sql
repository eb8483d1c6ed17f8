-- Host schema norda: the product's own tables (sessions, settings, scratch lists).
CREATE SCHEMA IF NOT EXISTS norda;

-- The database session as the host's server sees it. Each value can be set for the session by a
-- test or by the host stand-in (set_config); otherwise it falls back to what the server knows.

-- The key of a database session: its backend pid and the moment the backend started, so a later
-- session that gets the same pid never gets the same key.
CREATE FUNCTION norda.chave_sessao(p_pid integer, p_inicio timestamptz) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_pid::text || '@' || (extract(epoch FROM p_inicio) * 1000000)::bigint::text
$$;

-- The key of this session, from the server alone: nothing the client sets changes it. Runs with its
-- owner's rights because after SET ROLE the session may not read its own start time.
CREATE FUNCTION norda.sessao_id() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT norda.chave_sessao(pg_backend_pid(), a.backend_start)
      FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

-- ---------------------------------------------------------------------------------------------
-- Session-private tables: rows that belong to the database session that wrote them (scratch lists,
-- work tables of an export). Two clerks filling the same key at once never see, change or delete
-- each other's rows. To make one:
--
--   CREATE TABLE s.t_sessao (sessao text NOT NULL DEFAULT norda.sessao_id(), <columns>);
--   SELECT norda.torna_privada_sessao('s.t_sessao', 's.t');
--
-- The second step creates the view s.t with every column but sessao, which shows and changes only
-- the session's own rows; indexes sessao; takes every right on the base table away from PUBLIC and
-- from norda_user, so the application reaches the rows through the view only; grants the view to
-- norda_user; and registers the table, so that norda.inicia_sessao() removes the rows of sessions
-- that have ended. Readers, writers and stored routines name the view, never the base table.
CREATE TABLE norda.tabela_sessao (
    tabela regclass PRIMARY KEY
);
REVOKE ALL ON norda.tabela_sessao FROM PUBLIC;

CREATE FUNCTION norda.torna_privada_sessao(p_base regclass, p_visao text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_colunas text;
BEGIN
    SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) INTO v_colunas
      FROM pg_attribute
     WHERE attrelid = p_base AND attnum > 0 AND NOT attisdropped AND attname <> 'sessao';
    EXECUTE format('CREATE VIEW %s AS SELECT %s FROM %s WHERE sessao = norda.sessao_id()', p_visao, v_colunas, p_base);
    IF NOT EXISTS (SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
                    WHERE i.indrelid = p_base AND a.attname = 'sessao') THEN
        EXECUTE format('CREATE INDEX ON %s (sessao)', p_base);
    END IF;
    EXECUTE format('REVOKE ALL ON %s FROM PUBLIC', p_base);
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norda_user') THEN
        EXECUTE format('REVOKE ALL ON %s FROM norda_user', p_base);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO norda_user', p_visao);
    END IF;
    INSERT INTO norda.tabela_sessao VALUES (p_base) ON CONFLICT DO NOTHING;
END;
$$;

-- Called when a session starts (the host's and the plug-ins' own): the rows of every session that no
-- longer exists are removed from the registered tables. A key is never given twice, so no new
-- session finds rows under its own key; the session's own rows stay (it may be called again).
CREATE FUNCTION norda.inicia_sessao() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v_tabela regclass;
    v_vivas  text[];
BEGIN
    SELECT array_agg(norda.chave_sessao(pid, backend_start)) INTO v_vivas
      FROM pg_stat_activity
     WHERE backend_start IS NOT NULL;
    FOR v_tabela IN SELECT tabela FROM norda.tabela_sessao LOOP
        EXECUTE format('DELETE FROM %s WHERE sessao <> ALL ($1)', v_tabela) USING coalesce(v_vivas, '{}');
    END LOOP;
END;
$$;
REVOKE ALL ON FUNCTION norda.inicia_sessao() FROM PUBLIC;

-- The database user of the session, upper case as the host's server reports it.
CREATE FUNCTION norda.usuario_sessao() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('norda.usuario', true), ''), upper(session_user::text))
$$;

-- The server's clock: "norda.agora" (a timestamp text) pins it for a session.
CREATE FUNCTION norda.agora() RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('norda.agora', true), '')::timestamp(0), localtimestamp(0))
$$;

-- Tests reach the error paths of the stand-ins with "norda.falhar": a stand-in whose name is in
-- that session setting (several separated by commas) raises instead of answering.
CREATE FUNCTION norda.falha_simulada(p_nome text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF lower(p_nome) = ANY (string_to_array(lower(replace(coalesce(current_setting('norda.falhar', true), ''), ' ', '')), ',')) THEN
        RAISE EXCEPTION 'falha simulada em %', p_nome;
    END IF;
END;
$$;

-- The scratch table of IN lists, private to the session.
CREATE TABLE norda.clausula_in_sessao (
    sessao   text NOT NULL DEFAULT norda.sessao_id(),
    chave    integer NOT NULL,
    caracter varchar(4000),
    numero   numeric,
    data     timestamp(0)
);
CREATE INDEX clausula_in_sessao_chave ON norda.clausula_in_sessao (sessao, chave);
SELECT norda.torna_privada_sessao('norda.clausula_in_sessao', 'norda.clausula_in');

-- Session parameters the host leaves for a plug-in ("*BDE*" rows), read and deleted by the plug-in
-- over the same connection. Private to the session like the scratch table: two hosts starting at
-- once never take each other's parameters.
CREATE TABLE norda.norda_session_dados (
    sessao  text NOT NULL DEFAULT norda.sessao_id(),
    name    varchar(100) NOT NULL,
    c_value varchar(4000),
    n_value numeric,
    d_value timestamp(0)
);
SELECT norda.torna_privada_sessao('norda.norda_session_dados', 'norda.norda_session');

-- The session's national-language settings, as the product's own procedure sets them: dates
-- day first. "norda.nls" tells that the procedure ran in this session.
CREATE FUNCTION norda.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
    PERFORM set_config('norda.nls', 'pt-BR', false);
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- Settings, audit log, sequences and the value texts of the scratch table.

-- The product's settings: one row, one column per setting.
CREATE TABLE norda.config_norda (
    ativa_log_auditoria          numeric(1),   -- 0: audit log on
    validar_inscricao_estadual   numeric(1),   -- 1: state registrations are checked
    permite_alt_periodo_apuracao numeric(1),   -- 1: the end of an assessment period may be edited
    numero_pagina_livro_entrada  numeric(6),   -- pages per fiscal book (0: no limit)
    pagina_inicial_livro_entrada numeric(6),   -- first page number of a following book
    plano_contas_unificado       numeric(1),   -- 1: unified chart of accounts
    codigo_pais_empresa          numeric(5),   -- the company's country code
    calculo_faturamento          varchar(30),  -- billing calculation method
    inicio_vigencia_codigo_cest  timestamp(0)  -- first day the CEST code is written
);
-- Only ever one row.
CREATE UNIQUE INDEX config_norda_uma_linha ON norda.config_norda ((true));
INSERT INTO norda.config_norda (ativa_log_auditoria, validar_inscricao_estadual, permite_alt_periodo_apuracao,
                                numero_pagina_livro_entrada, pagina_inicial_livro_entrada, plano_contas_unificado)
     VALUES (1, 0, 0, 0, 0, 0);

-- Audit trail of what clerks did in the windows.
CREATE TABLE norda.log_norda (
    usuario    varchar(30),
    data       timestamp(0),
    form       varchar(100),
    action     varchar(100),
    observacao text
);

-- Creates a sequence ("name" or "schema.name") when it does not exist yet.
CREATE FUNCTION norda.cria_sequencia(p_nome text, p_inicio bigint DEFAULT 1) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    partes text[] := string_to_array(lower(trim(p_nome)), '.');
BEGIN
    IF array_length(partes, 1) = 1 THEN
        EXECUTE format('CREATE SEQUENCE IF NOT EXISTS %I START %s', partes[1], p_inicio);
    ELSIF array_length(partes, 1) = 2 THEN
        EXECUTE format('CREATE SEQUENCE IF NOT EXISTS %I.%I START %s', partes[1], partes[2], p_inicio);
    ELSE
        RAISE EXCEPTION 'invalid sequence name: %', p_nome;
    END IF;
END;
$$;

-- Values reach the scratch table as the workstation writes them: numbers with a decimal comma
-- ("15,5", "1,5E-7"), dates as "dd/mm/yyyy" with " hh:mm:ss" when not midnight. These read them
-- whatever the session's date style; a text that is no such value raises.
CREATE FUNCTION norda.texto_numero(p_texto text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN replace(trim(p_texto), ',', '.')::numeric;
END;
$$;

CREATE FUNCTION norda.texto_data(p_texto text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    p text[] := regexp_match(trim(p_texto), '^(\d{2})/(\d{2})/(\d{4})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?$');
BEGIN
    IF p_texto IS NULL THEN
        RETURN NULL;
    ELSIF p IS NULL THEN
        RAISE EXCEPTION 'invalid input syntax for type date: "%"', p_texto USING ERRCODE = 'invalid_datetime_format';
    END IF;
    -- Built from its parts, so an impossible day or hour is refused, never carried over.
    RETURN make_timestamp(p[3]::int, p[2]::int, p[1]::int,
                          coalesce(p[4], '0')::int, coalesce(p[5], '0')::int, coalesce(p[6], '0')::int);
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- Text functions the record sources call.

-- The digits of a text; its characters that are not digits.
CREATE FUNCTION norda.so_numero(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT regexp_replace(p_texto, '[^0-9]', '', 'g') $$;

CREATE FUNCTION norda.so_caracter(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT regexp_replace(p_texto, '[0-9]', '', 'g') $$;

-- The text with the accents of Portuguese (and the cedilla) taken off its letters; every other
-- character stays. Most texts have none of those letters: a text is looked at for one first,
-- since translate compares each character with every letter of the list (about 5 µs for a
-- product's name, against a few tenths of that for the look), and files list such texts for
-- each of a month's many lines.
CREATE FUNCTION norda.tira_acento(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_texto ~ '[ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäéèêëíìîïóòôõöúùûüçñýÿ]'
                THEN translate(p_texto, 'ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäéèêëíìîïóòôõöúùûüçñýÿ',
                                        'AAAAAEEEEIIIIOOOOOUUUUCNYaaaaaeeeeiiiiooooouuuucnyy')
                ELSE p_texto END
$$;

-- The text without accents and with nothing outside printable ASCII: what a fixed-layout file
-- can carry. Letters lose their accents; any other such character becomes a blank.
CREATE FUNCTION norda.sem_acento(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT regexp_replace(norda.tira_acento(p_texto), '[^ -~]', ' ', 'g') $$;

-- The text with every blank removed; the same also without line breaks and tabs.
CREATE FUNCTION norda.retira_espacos(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT replace(p_texto, ' ', '') $$;

CREATE FUNCTION norda.retira_espacos_enter(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT regexp_replace(p_texto, '[ \r\n\t]', '', 'g') $$;
