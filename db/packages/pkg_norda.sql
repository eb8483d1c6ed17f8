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
