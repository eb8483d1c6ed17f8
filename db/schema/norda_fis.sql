-- Host schema norda_fis: fiscal tables.
CREATE SCHEMA IF NOT EXISTS norda_fis;

-- Inconsistencies of a failed online accounting posting, listed to the clerk and then cleared.
CREATE TABLE norda_fis.inconsistencia_contabilizacao (
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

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
