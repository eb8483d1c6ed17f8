-- Host schema norda_pcp: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_pcp;

-- Production lines and the days an order takes on each.
CREATE TABLE norda_pcp.linha_producao (
    id_linha_producao numeric(10) PRIMARY KEY,
    descricao         varchar(60),
    dias_producao     numeric(5) NOT NULL DEFAULT 0
);

-- Production orders: programmed for a day on a line; open while data_fechamento is empty;
-- situacao 'C' cancelled.
CREATE TABLE norda_pcp.tabela_pcp (
    id_tabela_pcp     numeric(10) PRIMARY KEY,
    codigo_empresa    integer NOT NULL,
    id_linha_producao numeric(10) NOT NULL REFERENCES norda_pcp.linha_producao,
    data_programacao  timestamp(0) NOT NULL,
    situacao          char(1),
    data_fechamento   timestamp(0)
);
