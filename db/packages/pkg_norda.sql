-- The product's session package: the session's current company.
CREATE SCHEMA IF NOT EXISTS pkg_norda;

CREATE FUNCTION pkg_norda.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('norda.empresa', coalesce(p_empresa::text, ''), false);
END;
$$;

-- Null until the session sets a company.
CREATE FUNCTION pkg_norda.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('norda.empresa', true), '')::numeric
$$;

-- ---------------------------------------------------------------------------------------------
-- What the session's user may not do in the browse lists and edit dialogs: 1 forbids inserting,
-- changing or deleting rows. A user without a row of their own may do none of them.
CREATE TABLE norda.usuario_permissao (
    usuario   varchar(30) PRIMARY KEY,
    no_insert numeric(1) NOT NULL DEFAULT 0,
    no_update numeric(1) NOT NULL DEFAULT 0,
    no_delete numeric(1) NOT NULL DEFAULT 0
);

CREATE FUNCTION pkg_norda.get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT no_insert FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()), 1)
$$;

CREATE FUNCTION pkg_norda.get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT no_update FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()), 1)
$$;

CREATE FUNCTION pkg_norda.get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT no_delete FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()), 1)
$$;
