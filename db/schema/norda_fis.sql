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

-- =============================================================================================
-- The monthly ICMS/IPI assessment: its row, the rows that hang on it, and what its list reads.

-- What the assessment reads of each company: identity, state, EFD profile and options.
ALTER TABLE norda_fis.empresa
    ADD COLUMN cgc                        varchar(20),
    ADD COLUMN inscricao_estadual         varchar(20),
    ADD COLUMN tipo_pessoa                char(1) DEFAULT 'J',   -- F: person, J: legal entity
    ADD COLUMN uf                         char(2),
    ADD COLUMN versao_pref                varchar(4),            -- GIA layout of the company
    ADD COLUMN data_vigencia_bloco_k      timestamp(0),          -- first day block K is written
    ADD COLUMN perfil_efd                 char(1),               -- EFD profile A, B or C
    ADD COLUMN gera_bloco_1010_efd_fiscal numeric(1) DEFAULT 0,
    ADD COLUMN gera_registro_c197_pcat66  numeric(1),
    ADD COLUMN gera_registro_d197_pcat66  numeric(1),
    ADD COLUMN gera_bloco_1400            numeric(1) DEFAULT 0;

-- Obligation codes of the ICMS to be paid.
CREATE TABLE norda_fis.tabela_obrigacao_icms (
    id_tabela_obrigacao_icms numeric(10) PRIMARY KEY,
    codigo_obrigacao         varchar(10),
    descricao                varchar(200)
);

-- Adjustment codes of the ICMS assessment: D debit, C credit, E deduction; estorno 1 = reversal.
CREATE TABLE norda_fis.historico_icms (
    id_historico_icms             numeric(10) PRIMARY KEY,
    descricao                     varchar(200),
    codigo_subitem                varchar(20),
    descricao_fundamentacao_legal varchar(500),
    tipo                          char(1),
    estorno                       numeric(1) DEFAULT 0,
    extra_apuracao                numeric(1) DEFAULT 0,
    efd_gia                       numeric(1) DEFAULT 0
);

CREATE SEQUENCE norda_fis.sq_apuracao_icms;
CREATE SEQUENCE norda_fis.sq_apuracao_icms_item;
CREATE SEQUENCE norda_fis.sq_apuracao_icms_st;
CREATE SEQUENCE norda_fis.sq_apuracao_icms_st_item;
CREATE SEQUENCE norda_fis.sq_apuracao_ipi_item;
CREATE SEQUENCE norda_fis.sq_apuracao_difal;
CREATE SEQUENCE norda_fis.sq_apuracao_difal_item;

-- One assessment of one company and period. Open while usuario_fechamento and data_fechamento
-- are both null.
CREATE TABLE norda_fis.apuracao_icms (
    id_apuracao_icms              numeric(10) PRIMARY KEY,
    codigo_empresa                integer NOT NULL REFERENCES norda_fis.empresa,
    tipo                          char(1) NOT NULL DEFAULT 'P',
    data_inicial                  timestamp(0) NOT NULL,
    data_final                    timestamp(0) NOT NULL,
    ano                           numeric(4),
    mes                           numeric(2),
    uf                            char(2),
    tipo_escrituracao             numeric(1),
    numero_recibo_anterior        varchar(42),
    atividade_preponderante       numeric(1),
    efd_clas_estab_ind            varchar(2),
    nome_contador                 varchar(100),
    cpf_contador                  numeric(11),
    crc_contador                  varchar(20),
    id_entidade_escritorio        numeric(10),
    valor_saida                   numeric(15, 2),
    valor_entrada                 numeric(15, 2),
    total_debito                  numeric(15, 2),
    total_credito                 numeric(15, 2),
    estorno_debito                numeric(15, 2),
    estorno_credito               numeric(15, 2),
    deducao                       numeric(15, 2),
    saldo_credor_periodo_anterior numeric(15, 2),
    saldo_devedor                 numeric(15, 2),
    imposto_recolher              numeric(15, 2),
    saldo_credor_transportar      numeric(15, 2),
    valor_saida_subst             numeric(15, 2),
    valor_entrada_subst           numeric(15, 2),
    id_tabela_obrigacao_icms      numeric(10) REFERENCES norda_fis.tabela_obrigacao_icms,
    codigo_receita_efd            varchar(10),
    data_vencimento_recolher      timestamp(0),
    usuario_apuracao              varchar(30),
    data_apuracao                 timestamp(0),
    usuario_fechamento            varchar(30),
    data_fechamento               timestamp(0),
    usuario_geracao_efd           varchar(30),
    data_geracao_efd              timestamp(0),
    usuario_geracao_sintegra      varchar(30),
    data_geracao_sintegra         timestamp(0),
    usuario_geracao_gia           varchar(30),
    data_geracao_gia              timestamp(0),
    usuario_geracao_dma           varchar(30),
    data_geracao_dma              timestamp(0),
    usuario_geracao_dime          varchar(30),
    data_geracao_dime             timestamp(0),
    usuario_geracao_pgvat         varchar(30),
    data_geracao_pgvat            timestamp(0),
    usuario_geracao_dief          varchar(30),
    data_geracao_dief             timestamp(0),
    arquivo_efd_fiscal            bytea,
    arquivo_gia                   bytea,
    arquivo_sintegra              bytea,
    arquivo_pgvat                 bytea,
    arquivo_dief                  bytea,
    codigo_conta_contabil         numeric(10),
    gera_bloco_1400               numeric(1),
    gera_bloco_k                  numeric(1),
    tipo_doc_bloco_k              numeric(1),
    bloco_k_completo              numeric(1),
    utiliza_data_averbacao_1100   numeric(1),
    considera_nota_cancelada_1100 numeric(1),
    gera_registro_c197            numeric(1),
    saida_credito_registro_e110   numeric(1),
    saida_registro_e111           numeric(1),
    devolucao_saida_debito_e110   numeric(1),
    devolucao_saida_credito_e110  numeric(1),
    devolucao_saida_e111          numeric(1),
    id_historico_icms             numeric(10) REFERENCES norda_fis.historico_icms,
    tipo_declaracao_dief          varchar(2),
    tipo_tributacao_imposto_dief  numeric(1),
    tipo_contribuinte_dief        numeric(1),
    forma_tributacao_imposto_dief numeric(1),
    troca_municipio_dief          numeric(1),
    nome_contador_dief            varchar(100),
    cpf_contador_dief             varchar(14),
    crc_contador_dief             varchar(20),
    email_contador_dief           varchar(100),
    telefone_contador_dief        varchar(20),
    uf_contador_dief              char(2),
    gera_dados_ano_anterior       numeric(1),
    CHECK (data_final >= data_inicial)
);
CREATE INDEX apuracao_icms_empresa ON norda_fis.apuracao_icms (codigo_empresa, tipo, data_inicial);

-- A partial assessment and the principal it belongs to; a partial has one principal.
CREATE TABLE norda_fis.relacionamento_apuracao_icms (
    id_apuracao_icms_principal numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms,
    id_apuracao_icms_parcial   numeric(10) NOT NULL UNIQUE REFERENCES norda_fis.apuracao_icms,
    CHECK (id_apuracao_icms_principal <> id_apuracao_icms_parcial)
);

-- Rows that hang on an assessment. Their foreign keys have no cascade: a delete that forgets one
-- of them fails instead of leaving it behind.
CREATE TABLE norda_fis.apuracao_icms_item (
    id_apuracao_icms_item numeric(10) PRIMARY KEY,
    id_apuracao_icms      numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms,
    id_historico_icms     numeric(10) REFERENCES norda_fis.historico_icms,
    codigo_ajuste         varchar(20),
    valor                 numeric(15, 2),
    observacao            varchar(500),
    origem                char(1),
    automatico            numeric(1) DEFAULT 0,
    tipo_ajuste           varchar(2),
    data_vencimento       timestamp(0)
);

-- The IPI assessment has the id of its ICMS assessment.
CREATE TABLE norda_fis.apuracao_ipi (
    id_apuracao_ipi numeric(10) PRIMARY KEY REFERENCES norda_fis.apuracao_icms
);

CREATE TABLE norda_fis.apuracao_ipi_item (
    id_apuracao_ipi_item numeric(10) PRIMARY KEY,
    id_apuracao_ipi      numeric(10) NOT NULL REFERENCES norda_fis.apuracao_ipi,
    valor                numeric(15, 2)
);

-- ICMS-ST assessment per state.
CREATE TABLE norda_fis.apuracao_icms_st (
    id_apuracao_icms_st numeric(10) PRIMARY KEY,
    id_apuracao_icms    numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms,
    uf                  char(2)
);

CREATE TABLE norda_fis.apuracao_icms_st_item (
    id_apuracao_icms_st_item numeric(10) PRIMARY KEY,
    id_apuracao_icms_st      numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms_st,
    valor                    numeric(15, 2)
);

-- DIFAL and FCP assessment per state and origin (D: DIFAL, F: FCP).
CREATE TABLE norda_fis.apuracao_difal (
    id_apuracao_difal numeric(10) PRIMARY KEY,
    id_apuracao_icms  numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms,
    uf                char(2),
    origem            char(1)
);

CREATE TABLE norda_fis.apuracao_difal_item (
    id_apuracao_difal_item numeric(10) PRIMARY KEY,
    id_apuracao_difal      numeric(10) NOT NULL REFERENCES norda_fis.apuracao_difal,
    valor                  numeric(15, 2)
);

-- Statutory file layouts by period: the code of a kind (EFD, PGVAT, DIEF) in force from a day on,
-- until the next row of the same kind.
CREATE TABLE norda_fis.versao_leiaute (
    tipo            varchar(10) NOT NULL,
    codigo          varchar(10) NOT NULL,
    inicio_vigencia timestamp(0) NOT NULL,
    PRIMARY KEY (tipo, inicio_vigencia)
);
INSERT INTO norda_fis.versao_leiaute (tipo, codigo, inicio_vigencia) VALUES
    ('EFD', '002', '2009-01-01'), ('EFD', '003', '2010-01-01'), ('EFD', '004', '2011-01-01'),
    ('EFD', '005', '2012-07-01'), ('EFD', '006', '2013-01-01'), ('EFD', '007', '2014-01-01'),
    ('EFD', '008', '2015-01-01'), ('EFD', '009', '2016-01-01'), ('EFD', '010', '2017-01-01'),
    ('EFD', '011', '2018-01-01'), ('EFD', '012', '2019-01-01'), ('EFD', '013', '2020-01-01'),
    ('EFD', '014', '2021-01-01'), ('EFD', '015', '2022-01-01'), ('EFD', '016', '2023-01-01'),
    ('EFD', '017', '2024-01-01'), ('EFD', '018', '2025-01-01'),
    -- One PGVAT layout and one DIEF layout so far.
    ('PGVAT', '01', '2009-01-01'),
    ('DIEF', '01.00.00', '2009-01-01');

-- Which companies a user may see. A user without any row sees every company, like a user without
-- a row of forbidden actions may do everything.
CREATE TABLE norda.usuario_empresa (
    usuario        varchar(30) NOT NULL,
    codigo_empresa integer NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);
