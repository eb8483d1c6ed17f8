-- Host schema norda_ven: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_ven;

-- People and companies the host knows (customers, suppliers, accounting offices).
CREATE TABLE norda_ven.entidade (
    codigo_entidade numeric(10) PRIMARY KEY,
    nome            varchar(100)
);
