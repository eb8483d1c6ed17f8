-- The companies the session's user may see, as a list the record sources join (after the
-- permission routine it stands on).
CREATE VIEW norda.empresas_permitidas AS
    SELECT e.codigo_empresa FROM norda_fis.empresa e WHERE norda.permissao_empresa(e.codigo_empresa) = 1;
