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
