-- SYSDATE of the host's SQL texts is the session's server clock (norda.agora), which a session can
-- pin; it shadows orafce's own sysdate() because public comes before oracle on the search path.
CREATE FUNCTION public.sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$
    SELECT norda.agora()
$$;
