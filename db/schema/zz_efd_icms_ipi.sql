-- What the EFD ICMS/IPI file reads of the company, its address and its accountant, beyond what the
-- assessment has. Tables and columns that the fiscal documents may already have made are made only
-- when missing, with the same definitions.

CREATE TABLE IF NOT EXISTS norda_fin.cidade (
    id_cidade             numeric(10) PRIMARY KEY,
    nome                  varchar(100) NOT NULL,
    uf                    char(2) NOT NULL,
    codigo_municipio_ibge numeric(7),
    codigo_gia            varchar(10)
);

CREATE TABLE IF NOT EXISTS norda_fin.cep (
    cep        varchar(8) PRIMARY KEY,
    id_cidade  numeric(10) NOT NULL REFERENCES norda_fin.cidade,
    logradouro varchar(100),
    bairro     varchar(60)
);

-- The company's address and contacts (record 0005), its municipal registration (0000) and the
-- switches of the C197/D197 adjustments.
ALTER TABLE norda_fis.empresa
    ADD COLUMN IF NOT EXISTS nome_fantasia       varchar(100),
    ADD COLUMN IF NOT EXISTS inscricao_municipal varchar(20),
    ADD COLUMN IF NOT EXISTS cep                 varchar(8) REFERENCES norda_fin.cep,
    ADD COLUMN IF NOT EXISTS endereco            varchar(100),
    ADD COLUMN IF NOT EXISTS numero              varchar(10),
    ADD COLUMN IF NOT EXISTS complemento         varchar(60),
    ADD COLUMN IF NOT EXISTS bairro              varchar(60),
    ADD COLUMN IF NOT EXISTS fone                varchar(20),
    ADD COLUMN IF NOT EXISTS fax                 varchar(20),
    ADD COLUMN IF NOT EXISTS email               varchar(100),
    ADD COLUMN IF NOT EXISTS gerar_registro_c197 numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS gerar_registro_d197 numeric(1) DEFAULT 0;

-- The accounting office of the assessment is an entity (record 0100).
ALTER TABLE norda_ven.entidade
    ADD COLUMN IF NOT EXISTS id_entidade   numeric(10),
    ADD COLUMN IF NOT EXISTS tipo_entidade char(1) DEFAULT 'J',
    ADD COLUMN IF NOT EXISTS cpf_cnpj      varchar(20),
    ADD COLUMN IF NOT EXISTS cep           varchar(8),
    ADD COLUMN IF NOT EXISTS endereco      varchar(100),
    ADD COLUMN IF NOT EXISTS numero        varchar(10),
    ADD COLUMN IF NOT EXISTS complemento   varchar(60),
    ADD COLUMN IF NOT EXISTS bairro        varchar(60),
    ADD COLUMN IF NOT EXISTS id_cidade     numeric(10) REFERENCES norda_fin.cidade,
    ADD COLUMN IF NOT EXISTS telefone      varchar(20),
    ADD COLUMN IF NOT EXISTS fax           varchar(20),
    ADD COLUMN IF NOT EXISTS email         varchar(100);

-- Ledger accounts (the inventory's account of block H, record 0500).
CREATE TABLE IF NOT EXISTS norda_fis.conta_contabil (
    codigo_conta_contabil numeric(10) PRIMARY KEY,
    conta                 varchar(40) NOT NULL,
    descricao             varchar(200),
    data_criacao          timestamp(0)
);

-- The ECF devices of the point of sale, by the series of their notes (the C400 check of the EFD).
CREATE TABLE IF NOT EXISTS norda_fin.pdv (
    id_pdv         numeric(10) PRIMARY KEY,
    codigo_empresa integer REFERENCES norda_fis.empresa,
    descricao      varchar(100)
);
ALTER TABLE norda_fin.pdv ADD COLUMN IF NOT EXISTS serie_nota varchar(5);

-- The incoming-invoice category's adjustment code of the rate difference (C197, D197, E110).
CREATE TABLE IF NOT EXISTS norda_mat.categoria_nota_entrada (
    sequencial_categoria_entrada numeric(10) PRIMARY KEY,
    descricao                    varchar(100)
);
ALTER TABLE norda_mat.categoria_nota_entrada ADD COLUMN IF NOT EXISTS codigo_ajuste_dif_aliquota varchar(10);
