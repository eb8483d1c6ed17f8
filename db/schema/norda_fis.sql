-- Host schema norda_fis: fiscal tables.
CREATE SCHEMA IF NOT EXISTS norda_fis;

-- Inconsistencies of a failed online accounting posting, listed to the clerk and then cleared.
-- Private to the session like the scratch table: the clearing after one clerk's list never takes
-- away the rows another clerk is looking at.
CREATE TABLE norda_fis.inconsistencia_contabilizacao_sessao (
    sessao         text NOT NULL DEFAULT norda.sessao_id(),
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

CREATE VIEW norda_fis.inconsistencia_contabilizacao AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM norda_fis.inconsistencia_contabilizacao_sessao
     WHERE sessao = norda.sessao_id();

-- What the posting routines found wrong, waiting to be recorded by
-- pkg_inconsistencia_contabil.grava_inconsistencia; private to the session that posted.
CREATE TABLE norda_fis.inconsistencia_contabil_pendente (
    sessao         text NOT NULL DEFAULT norda.sessao_id(),
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

-- The companies of the installation: name and logo (a Windows bitmap) for headings and reports.
CREATE TABLE norda_fis.empresa (
    codigo_empresa integer PRIMARY KEY,
    razao_social   varchar(100),
    logotipo       bytea
);
