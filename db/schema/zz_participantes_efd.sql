-- What block 0 of the EFD ICMS/IPI file reads to declare the participants, units, items, fixed
-- assets, ledger accounts and cost centres the later blocks name, and its two work tables. Loaded
-- after the GIA's tables, whose rural properties it completes.

-- ---------------------------------------------------------------------------------------------
-- Work tables of records 0015 and 0150: the registration chosen for each state and participant.
-- Private to the session (norda.torna_privada_sessao): two clerks generating at once never read,
-- empty or lock each other's rows, and the rows are written inside the run's own transaction.
CREATE TABLE norda_nfe.temp_inscricao_estadual_0015_sessao (
    sessao                  text NOT NULL DEFAULT norda.sessao_id(),
    uf_dest                 char(2),
    inscricao_estadual_dest varchar(20)
);
SELECT norda.torna_privada_sessao('norda_nfe.temp_inscricao_estadual_0015_sessao',
                                  'norda_nfe.temp_inscricao_estadual_0015');

CREATE TABLE norda_nfe.temp_inscricao_estadual_0150_sessao (
    sessao                  text NOT NULL DEFAULT norda.sessao_id(),
    inscricao_estadual_dest varchar(20),
    id_entidade_dest        varchar(20),
    tipo_dest               char(1),
    nome_dest               varchar(100),
    codigo_pais_dest        varchar(5),
    cnpj_dest               varchar(14),
    cpf_dest                varchar(14),
    codigo_municipio_dest   varchar(7),
    suframa_dest            varchar(9),
    logradouro_dest         varchar(60),
    numero_dest             varchar(10),
    bairro_dest             varchar(60),
    codigo_cliente          varchar(20),
    -- the PGVAT file's participants also carry their state, postal code and phone
    uf_dest                 char(2),
    cep                     varchar(10),
    fone                    varchar(20)
);
SELECT norda.torna_privada_sessao('norda_nfe.temp_inscricao_estadual_0150_sessao',
                                  'norda_nfe.temp_inscricao_estadual_0150');

-- ---------------------------------------------------------------------------------------------
-- Participants

-- The registrations a company holds as tax substitute in other states, by company and state (record
-- 0015); a row of any company of a group (one CNPJ and state registration) serves the whole group.
CREATE TABLE norda_fis.substituto_tributario (
    codigo_empresa     integer NOT NULL REFERENCES norda_fis.empresa ON DELETE CASCADE,
    uf                 char(2) NOT NULL REFERENCES norda_mat.estado,
    inscricao_estadual varchar(20) NOT NULL,
    PRIMARY KEY (codigo_empresa, uf)
);

-- Rural producers (norda_pec.pecuarista, by entity) and their properties: a person selling cattle
-- is declared with the producer registration of the property; a property of a producer's company
-- carries that company's CNPJ.
ALTER TABLE norda_pec.propriedade_rural
    ADD COLUMN IF NOT EXISTS id_entidade        numeric(10) REFERENCES norda_pec.pecuarista,
    ADD COLUMN IF NOT EXISTS cnpj               varchar(20),
    ADD COLUMN IF NOT EXISTS inscricao_produtor varchar(20);

-- Bank agencies (the card receipts' intermediaries of record 1601).
CREATE TABLE norda_fin.agencia (
    codigo_agencia varchar(20) PRIMARY KEY,
    nome           varchar(100) NOT NULL,
    cnpj           varchar(20),
    endereco       varchar(100),
    numero         varchar(10),
    bairro         varchar(60),
    id_cidade      numeric(10) REFERENCES norda_fin.cidade,
    codigo_pais    numeric(5) DEFAULT 1058
);

-- ---------------------------------------------------------------------------------------------
-- Items (record 0200): the product's unit, the material's EX code of the IPI table, its service
-- code of the municipal list and the pattern of its barcode ("UI": the product's barcode is not a
-- GTIN and is not declared).
ALTER TABLE norda_ven.produto ADD COLUMN IF NOT EXISTS unidade_medida varchar(6) REFERENCES norda_mat.unidade_medida;
ALTER TABLE norda_mat.material
    ADD COLUMN IF NOT EXISTS ex_ipi varchar(3),
    ADD COLUMN IF NOT EXISTS codigo_servico varchar(5),
    ADD COLUMN IF NOT EXISTS padrao_codigo_barras varchar(2);

-- The incoming-invoice category's switches block 0 reads: electricity bills, notes with a fiscal-book
-- observation, items declared in record 0200.
ALTER TABLE norda_mat.categoria_nota_entrada
    ADD COLUMN IF NOT EXISTS energia_eletrica numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS gera_observacao_livro numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS gera_registro_0200 numeric(1) DEFAULT 1;

-- Changes of watched fields (record 0205: an item's former descriptions). chave is the key of the
-- changed row as text (product code, material code).
CREATE SEQUENCE norda.sq_parametro_log;
CREATE TABLE norda.parametro_log (
    id_parametro_log numeric(12) PRIMARY KEY DEFAULT nextval('norda.sq_parametro_log'),
    tabela           varchar(60) NOT NULL,
    campo            varchar(60) NOT NULL,
    chave            varchar(60) NOT NULL,
    valor_anterior   varchar(4000),
    valor_novo       varchar(4000),
    data_alteracao   timestamp(0) NOT NULL
);
CREATE INDEX parametro_log_chave ON norda.parametro_log (tabela, chave, data_alteracao);

-- ---------------------------------------------------------------------------------------------
-- Fixed assets of the ICMS credit control (CIAP): records 0300, 0305, 0500, 0600 and block G.

-- Ledger accounts: their group (01 assets, 02 liabilities, ... as the EFD codes them). The
-- classification ("1.2.03.001") is the account's conta.
ALTER TABLE norda_fis.conta_contabil ADD COLUMN IF NOT EXISTS grupo_conta varchar(2);

-- Cost objects (cost centres).
CREATE TABLE norda_ger.objeto_custo (
    id_objeto_custo numeric(10) PRIMARY KEY,
    codigo          varchar(30) NOT NULL,
    descricao       varchar(100) NOT NULL,
    ativo           numeric(1) NOT NULL DEFAULT 1,
    data_criacao    timestamp(0)
);

-- Asset categories with the account their acquisitions are booked to.
CREATE TABLE norda_fis.categoria_bem (
    id_categoria_bem       numeric(10) PRIMARY KEY,
    descricao              varchar(100) NOT NULL,
    codigo_conta_aquisicao numeric(10) REFERENCES norda_fis.conta_contabil
);

-- An asset: where it came from (the incoming line), when it was bought and written off, its ICMS
-- for the instalments, its use (location remark, cost object, useful life in years).
CREATE TABLE norda_fis.bem (
    id_bem                   numeric(10) PRIMARY KEY,
    codigo_empresa           integer NOT NULL REFERENCES norda_fis.empresa,
    codigo_bem               varchar(30) NOT NULL,
    descricao                varchar(200) NOT NULL,
    id_categoria_bem         numeric(10) REFERENCES norda_fis.categoria_bem,
    sequencial_item_entrada  numeric(12),
    data_aquisicao           timestamp(0),
    data_baixa               timestamp(0),
    valor_original_ciap      numeric(15, 2),
    id_objeto_custo          numeric(10) REFERENCES norda_ger.objeto_custo,
    observacao_localizacao   varchar(4000),
    vida_util                numeric(4)
);

-- A component (id_bem) added to a principal asset (id_bem_principal).
CREATE TABLE norda_fis.bem_agregado (
    id_bem           numeric(10) PRIMARY KEY REFERENCES norda_fis.bem,
    id_bem_principal numeric(10) NOT NULL REFERENCES norda_fis.bem,
    CHECK (id_bem <> id_bem_principal)
);

-- The CIAP ledger: one row per asset, month and movement (instalment credits, write-offs).
CREATE TABLE norda_fis.conta_corrente_ciap (
    id_conta_corrente_ciap numeric(12) PRIMARY KEY,
    id_bem                 numeric(10) NOT NULL REFERENCES norda_fis.bem,
    data_referencia        timestamp(0) NOT NULL,
    tipo_movimento         varchar(2),
    numero_parcela         numeric(3),
    valor                  numeric(15, 2) NOT NULL DEFAULT 0,
    ativo                  numeric(1) NOT NULL DEFAULT 1
);
CREATE INDEX conta_corrente_ciap_bem ON norda_fis.conta_corrente_ciap (id_bem, data_referencia);

-- The chart of accounts as the EFD reads it: an account with sub-accounts is synthetic; the level
-- is the number of parts of the classification.
CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;
CREATE FUNCTION pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil numeric) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1
                               FROM norda_fis.conta_contabil p
                               JOIN norda_fis.conta_contabil f ON f.conta LIKE p.conta || '.%' ESCAPE ''
                              WHERE p.codigo_conta_contabil = p_codigo_conta_contabil)
                THEN 1 ELSE 0 END
$$;
CREATE FUNCTION pkg_conta_contabil.nivel(p_classificacao text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN nullif(trim(p_classificacao), '') IS NULL THEN NULL
                ELSE length(trim(p_classificacao)) - length(replace(trim(p_classificacao), '.', '')) + 1 END
$$;
