-- Host schema norda: the product's own tables (sessions, settings, scratch lists).
CREATE SCHEMA IF NOT EXISTS norda;

-- The database session as the host's server sees it. Each value can be set for the session by a
-- test or by the host stand-in (set_config); otherwise it falls back to what the server knows.

-- A key of this database session that stays the same for its whole life and is never reused by a
-- later session (backend pids are).
CREATE FUNCTION norda.sessao_id() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text := current_setting('norda.sessao', true);
BEGIN
    IF v IS NULL OR v = '' THEN
        v := gen_random_uuid()::text;
        PERFORM set_config('norda.sessao', v, false);
    END IF;
    RETURN v;
END;
$$;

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

-- Session-private tables: the rows live in a base table with the owning session filled in by
-- default, and every reader and writer goes through a view that shows only its own session's rows.
-- Two clerks filling the same key at once never see or delete each other's rows.
CREATE TABLE norda.clausula_in_sessao (
    sessao   text NOT NULL DEFAULT norda.sessao_id(),
    chave    integer NOT NULL,
    caracter varchar(4000),
    numero   numeric,
    data     timestamp(0)
);
CREATE INDEX clausula_in_sessao_chave ON norda.clausula_in_sessao (sessao, chave);

CREATE VIEW norda.clausula_in AS
    SELECT chave, caracter, numero, data
      FROM norda.clausula_in_sessao
     WHERE sessao = norda.sessao_id();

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
CREATE INDEX norda_session_dados_sessao ON norda.norda_session_dados (sessao);

CREATE VIEW norda.norda_session AS
    SELECT name, c_value, n_value, d_value
      FROM norda.norda_session_dados
     WHERE sessao = norda.sessao_id();

-- The session's national-language settings, as the product's own procedure sets them: dates
-- day first. "norda.nls" tells that the procedure ran in this session.
CREATE FUNCTION norda.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
    PERFORM set_config('norda.nls', 'pt-BR', false);
END;
$$;
