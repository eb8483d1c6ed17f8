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
SELECT norda.torna_privada_sessao('norda_fis.inconsistencia_contabilizacao_sessao',
                                  'norda_fis.inconsistencia_contabilizacao');

-- What the posting routines found wrong, waiting to be recorded by
-- pkg_inconsistencia_contabil.grava_inconsistencia; private to the session that posted.
CREATE TABLE norda_fis.inconsistencia_contabil_pendente_sessao (
    sessao         text NOT NULL DEFAULT norda.sessao_id(),
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000)
);
SELECT norda.torna_privada_sessao('norda_fis.inconsistencia_contabil_pendente_sessao',
                                  'norda_fis.inconsistencia_contabil_pendente');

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

-- Where each company is and what its files and assessments switch on.
--   gerar_registro_c197 / _d197: 1 writes the incoming DIFAL adjustments of C197 / D197;
--   cons_dif_aliquota_c197 / _d197: the DIFAL value goes to VL_ICMS (I) or VL_OUTROS (O).
ALTER TABLE norda_fis.empresa
    ADD COLUMN nome_fantasia                  varchar(100),
    ADD COLUMN inscricao_municipal            varchar(20),
    ADD COLUMN cep                            varchar(8) REFERENCES norda_fin.cep,
    ADD COLUMN endereco                       varchar(100),
    ADD COLUMN numero                         varchar(10),
    ADD COLUMN complemento                    varchar(60),
    ADD COLUMN bairro                         varchar(60),
    ADD COLUMN fone                           varchar(20),
    ADD COLUMN fax                            varchar(20),
    ADD COLUMN email                          varchar(100),
    ADD COLUMN diretor                        varchar(100),
    ADD COLUMN ramo_atividade                 varchar(4),
    ADD COLUMN gerar_registro_c197            numeric(1) DEFAULT 0,
    ADD COLUMN gerar_registro_d197            numeric(1) DEFAULT 0,
    ADD COLUMN cons_dif_aliquota_c197         char(1) DEFAULT 'I',
    ADD COLUMN cons_dif_aliquota_d197         char(1) DEFAULT 'I',
    ADD COLUMN gera_ajuste_difal_e110         numeric(1) DEFAULT 0,
    ADD COLUMN gera_extra_apuracao_difal_e110 numeric(1) DEFAULT 0,
    ADD COLUMN gera_registro_e116_difal       numeric(1) DEFAULT 0;

-- Establishments: codigo_empresa_filial is a branch of codigo_empresa. A company that no row names
-- as a branch declares for itself.
CREATE SEQUENCE norda_fis.sq_filial;
CREATE TABLE norda_fis.filial (
    id_filial             numeric(10) PRIMARY KEY DEFAULT nextval('norda_fis.sq_filial'),
    codigo_empresa        integer NOT NULL REFERENCES norda_fis.empresa,
    codigo_empresa_filial integer NOT NULL UNIQUE REFERENCES norda_fis.empresa,
    CHECK (codigo_empresa <> codigo_empresa_filial)
);

-- The EFD's table of document models and its table of item types.
CREATE TABLE norda_fis.modelo_documento_efd (
    id_modelo_documento_efd numeric(4) PRIMARY KEY,
    codigo                  varchar(2) NOT NULL UNIQUE,
    descricao               varchar(200) NOT NULL
);
INSERT INTO norda_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES
    (1, '01', 'Nota Fiscal'), (2, '1B', 'Nota Fiscal Avulsa'), (3, '02', 'Nota Fiscal de Venda a Consumidor'),
    (4, '2D', 'Cupom Fiscal emitido por ECF'), (5, '2E', 'Bilhete de Passagem emitido por ECF'),
    (6, '04', 'Nota Fiscal de Produtor'), (7, '06', 'Nota Fiscal/Conta de Energia Elétrica'),
    (8, '07', 'Nota Fiscal de Serviço de Transporte'), (9, '08', 'Conhecimento de Transporte Rodoviário de Cargas'),
    (10, '8B', 'Conhecimento de Transporte de Cargas Avulso'), (11, '09', 'Conhecimento de Transporte Aquaviário de Cargas'),
    (12, '10', 'Conhecimento Aéreo'), (13, '11', 'Conhecimento de Transporte Ferroviário de Cargas'),
    (14, '13', 'Bilhete de Passagem Rodoviário'), (15, '14', 'Bilhete de Passagem Aquaviário'),
    (16, '15', 'Bilhete de Passagem e Nota de Bagagem'), (17, '16', 'Bilhete de Passagem Ferroviário'),
    (18, '21', 'Nota Fiscal de Serviço de Comunicação'), (19, '22', 'Nota Fiscal de Serviço de Telecomunicação'),
    (20, '26', 'Conhecimento de Transporte Multimodal de Cargas'),
    (21, '27', 'Nota Fiscal de Transporte Ferroviário de Cargas'),
    (22, '28', 'Nota Fiscal/Conta de Fornecimento de Gás Canalizado'),
    (23, '29', 'Nota Fiscal/Conta de Fornecimento de Água Canalizada'), (24, '55', 'Nota Fiscal Eletrônica'),
    (25, '57', 'Conhecimento de Transporte Eletrônico'), (26, '59', 'Cupom Fiscal Eletrônico CF-e-SAT'),
    (27, '60', 'Cupom Fiscal Eletrônico CF-e-ECF'), (28, '63', 'Bilhete de Passagem Eletrônico'),
    (29, '65', 'Nota Fiscal de Consumidor Eletrônica'), (30, '66', 'Nota Fiscal de Energia Elétrica Eletrônica'),
    (31, '67', 'Conhecimento de Transporte Eletrônico para Outros Serviços');

CREATE TABLE norda_fis.tipo_item_efd (
    id_tipo_item_efd numeric(2) PRIMARY KEY,
    codigo           varchar(2) NOT NULL UNIQUE,
    descricao        varchar(100) NOT NULL
);
INSERT INTO norda_fis.tipo_item_efd (id_tipo_item_efd, codigo, descricao) VALUES
    (0, '00', 'Mercadoria para Revenda'), (1, '01', 'Matéria-prima'), (2, '02', 'Embalagem'),
    (3, '03', 'Produto em Processo'), (4, '04', 'Produto Acabado'), (5, '05', 'Subproduto'),
    (6, '06', 'Produto Intermediário'), (7, '07', 'Material de Uso e Consumo'), (8, '08', 'Ativo Imobilizado'),
    (9, '09', 'Serviços'), (10, '10', 'Outros insumos'), (99, '99', 'Outras');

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
    -- The tax authority's table of layout versions by period.
    ('EFD', '002', '2009-01-01'), ('EFD', '003', '2010-01-01'), ('EFD', '004', '2011-01-01'),
    ('EFD', '005', '2012-01-01'), ('EFD', '006', '2012-07-01'), ('EFD', '007', '2013-01-01'),
    ('EFD', '008', '2014-01-01'), ('EFD', '009', '2015-01-01'), ('EFD', '010', '2016-01-01'),
    ('EFD', '011', '2017-01-01'), ('EFD', '012', '2018-01-01'), ('EFD', '013', '2019-01-01'),
    ('EFD', '014', '2020-01-01'), ('EFD', '015', '2021-01-01'), ('EFD', '016', '2022-01-01'),
    ('EFD', '017', '2023-01-01'), ('EFD', '018', '2024-01-01'), ('EFD', '019', '2025-01-01'),
    -- One PGVAT layout and one DIEF layout so far.
    ('PGVAT', '01', '2009-01-01'),
    ('DIEF', '01.00.00', '2009-01-01');

-- Which companies a user may see: only those of the user's rows.
CREATE TABLE norda.usuario_empresa (
    usuario        varchar(30) NOT NULL,
    codigo_empresa integer NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- Classification of industrial or equivalent establishments (record 0002 of the EFD ICMS/IPI).
CREATE VIEW norda_fis.v_efd_clas_estabelecimento (efd_clas_estab_ind, descricao) AS
VALUES ('00', 'Industrial - Transformação'),
       ('01', 'Industrial - Beneficiamento'),
       ('02', 'Industrial - Montagem'),
       ('03', 'Industrial - Acondicionamento ou Reacondicionamento'),
       ('04', 'Industrial - Renovação ou Recondicionamento'),
       ('05', 'Equiparado a industrial - Por opção'),
       ('06', 'Equiparado a industrial - Importação direta'),
       ('07', 'Equiparado a industrial - Por lei específica'),
       ('08', 'Equiparado a industrial - Não enquadrado nos códigos 05, 06 ou 07'),
       ('09', 'Outros');

-- Months locked by the closing control: a row locks the company's month for the rows of one table.
CREATE TABLE norda_fis.controle_fechamento (
    codigo_empresa integer NOT NULL,
    tabela         varchar(61) NOT NULL,  -- "SCHEMA.TABLE", upper case
    mes            timestamp(0) NOT NULL, -- first day of the locked month
    PRIMARY KEY (codigo_empresa, tabela, mes)
);
