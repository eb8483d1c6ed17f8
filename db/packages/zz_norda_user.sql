-- The product's database role. Sessions that the plug-ins open themselves enable it after
-- connecting; every host schema is the role's to use. Loaded last, so it covers every object above.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norda_user') THEN
        CREATE ROLE norda_user NOLOGIN;
    END IF;
END;
$$;

-- A role can be protected by a password of its own: only its salted hash is kept.
CREATE TABLE norda.papel_senha (
    papel varchar(30) PRIMARY KEY,
    sal   text NOT NULL,
    hash  text NOT NULL
);
REVOKE ALL ON norda.papel_senha FROM PUBLIC;

CREATE FUNCTION norda.define_senha_papel(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_sal text := md5(random()::text || clock_timestamp()::text);
BEGIN
    INSERT INTO norda.papel_senha (papel, sal, hash)
         VALUES (upper(p_papel), v_sal, encode(sha256(convert_to(v_sal || p_senha, 'UTF8')), 'hex'))
    ON CONFLICT (papel) DO UPDATE SET sal = excluded.sal, hash = excluded.hash;
END;
$$;

-- Checks the password of a protected role before the session enables it; the password itself is
-- never part of the message.
CREATE FUNCTION norda.confere_senha_papel(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    r record;
BEGIN
    SELECT sal, hash INTO r FROM norda.papel_senha WHERE papel = upper(p_papel);
    IF FOUND AND encode(sha256(convert_to(r.sal || coalesce(p_senha, ''), 'UTF8')), 'hex') <> r.hash THEN
        RAISE EXCEPTION 'senha inválida ou ausente para o papel %', upper(p_papel) USING ERRCODE = '28P01';
    END IF;
END;
$$;

DO $$
DECLARE
    s text;
BEGIN
    FOR s IN SELECT nspname FROM pg_namespace
              WHERE nspname LIKE 'norda%' OR nspname LIKE 'pkg\_%' LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO norda_user', s);
        EXECUTE format('GRANT ALL ON ALL TABLES IN SCHEMA %I TO norda_user', s);
        EXECUTE format('GRANT ALL ON ALL SEQUENCES IN SCHEMA %I TO norda_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO norda_user', s);
    END LOOP;
END;
$$;
REVOKE ALL ON norda.papel_senha FROM norda_user;
-- The base tables of the session-private tables are reached through their views only.
DO $$
DECLARE
    t regclass;
BEGIN
    FOR t IN SELECT tabela FROM norda.tabela_sessao LOOP
        EXECUTE format('REVOKE ALL ON %s FROM norda_user', t);
    END LOOP;
END;
$$;
REVOKE ALL ON norda.tabela_sessao FROM norda_user;
GRANT EXECUTE ON FUNCTION norda.inicia_sessao() TO norda_user;
-- Objects that tests and later loads create get the same rights.
ALTER DEFAULT PRIVILEGES GRANT ALL ON TABLES TO norda_user;
ALTER DEFAULT PRIVILEGES GRANT ALL ON SEQUENCES TO norda_user;
ALTER DEFAULT PRIVILEGES GRANT EXECUTE ON FUNCTIONS TO norda_user;
