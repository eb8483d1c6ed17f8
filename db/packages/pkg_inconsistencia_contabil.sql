-- Records and clears the inconsistencies of a failed online accounting posting.
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO norda_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM norda_fis.inconsistencia_contabil_pendente;
END;
$$;

CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM norda_fis.inconsistencia_contabil_pendente;
END;
$$;
