-- Host schema norda_ven: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_ven;

-- People and companies the host knows (customers, suppliers, carriers, accounting offices).
-- tipo_entidade: J legal entity, F person, E abroad. id_entidade is the same number as
-- codigo_entidade: the host's SQL names it both ways.
CREATE TABLE norda_ven.entidade (
    codigo_entidade     numeric(10) PRIMARY KEY,
    id_entidade         numeric(10) GENERATED ALWAYS AS (codigo_entidade) STORED UNIQUE,
    nome                varchar(100),
    nome_fantasia       varchar(100),
    tipo_entidade       char(1) NOT NULL DEFAULT 'J' CHECK (tipo_entidade IN ('J', 'F', 'E')),
    cpf_cnpj            varchar(20),
    rg_inscricao        varchar(20),
    inscricao_municipal varchar(20),
    suframa             varchar(12),
    uf                  char(2),
    cep                 varchar(8),
    endereco            varchar(100),
    numero              varchar(10),
    complemento         varchar(60),
    bairro              varchar(60),
    id_cidade           numeric(10) REFERENCES norda_fin.cidade,
    codigo_pais         numeric(5) DEFAULT 1058,
    telefone            varchar(20),
    fax                 varchar(20),
    email               varchar(100),
    -- The same address under the name part of the host's SQL uses.
    e_mail              varchar(100) GENERATED ALWAYS AS (email) STORED,
    optante_simples     numeric(1) NOT NULL DEFAULT 0
);

-- Products: what the company sells, each the selling face of a material; principal 1 marks the
-- material's main product.
CREATE TABLE norda_ven.produto (
    codigo_produto          varchar(20) PRIMARY KEY,
    codigo_material         numeric(10) REFERENCES norda_mat.material,
    descricao               varchar(200) NOT NULL,
    descricao_faturamento   varchar(200),
    descricao_exportacao    varchar(200),
    codigo_barras           varchar(30),
    id_classificacao_fiscal numeric(10) REFERENCES norda_mat.classificacao_fiscal,
    codigo_cest             varchar(9),
    principal               numeric(1) NOT NULL DEFAULT 1,
    data_criacao            timestamp(0)
);
CREATE INDEX produto_material ON norda_ven.produto (codigo_material);
