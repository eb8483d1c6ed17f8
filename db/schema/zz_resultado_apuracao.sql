-- What the monthly assessment computes and shows: the IPI assessment row, the per-state rows of
-- ICMS-ST and DIFAL/FCP with their totals and payment data, the adjustment codes of IPI, the book
-- parameters of the funds (FEEF, FUNDERSUL, FUNDEINFRA) and of DIFAL, the sales parameters and the
-- order categories' adjustments. The routines that fill them are in db/packages.

-- Adjustment codes of the IPI assessment: D debit, C credit, E deduction; estorno 1 = reversal.
CREATE TABLE IF NOT EXISTS norda_fis.historico_ipi (
    id_historico_ipi numeric(10) PRIMARY KEY,
    descricao        varchar(200),
    codigo_ajuste    varchar(10),
    tipo             char(1),
    estorno          numeric(1) DEFAULT 0
);

-- The IPI assessment of a month: the totals of the ICMS assessment's IPI columns, written by the run
-- and by the closing; its stamps follow the ICMS row's.
ALTER TABLE norda_fis.apuracao_ipi
    ADD COLUMN IF NOT EXISTS codigo_empresa                integer REFERENCES norda_fis.empresa,
    ADD COLUMN IF NOT EXISTS estorno_credito               numeric(15, 2),
    ADD COLUMN IF NOT EXISTS estorno_debito                numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_credor_periodo_anterior numeric(15, 2),
    ADD COLUMN IF NOT EXISTS deducao                       numeric(15, 2),
    ADD COLUMN IF NOT EXISTS imposto_recolher              numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_credor_transportar      numeric(15, 2),
    ADD COLUMN IF NOT EXISTS valor_saida                   numeric(15, 2),
    ADD COLUMN IF NOT EXISTS valor_entrada                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_devedor                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS total_debito                  numeric(15, 2),
    ADD COLUMN IF NOT EXISTS total_credito                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS ano                           numeric(4),
    ADD COLUMN IF NOT EXISTS mes                           numeric(2),
    ADD COLUMN IF NOT EXISTS data_inicial                  timestamp(0),
    ADD COLUMN IF NOT EXISTS data_final                    timestamp(0),
    ADD COLUMN IF NOT EXISTS tipo_escrituracao             numeric(1),
    ADD COLUMN IF NOT EXISTS atividade_preponderante       numeric(1),
    ADD COLUMN IF NOT EXISTS nome_contador                 varchar(100),
    ADD COLUMN IF NOT EXISTS cpf_contador                  varchar(14),
    ADD COLUMN IF NOT EXISTS crc_contador                  varchar(20),
    ADD COLUMN IF NOT EXISTS id_entidade_escritorio        varchar(10),
    ADD COLUMN IF NOT EXISTS usuario_apuracao              varchar(30),
    ADD COLUMN IF NOT EXISTS data_apuracao                 timestamp(0),
    ADD COLUMN IF NOT EXISTS usuario_fechamento            varchar(30),
    ADD COLUMN IF NOT EXISTS data_fechamento               timestamp(0);
CREATE INDEX IF NOT EXISTS apuracao_ipi_empresa ON norda_fis.apuracao_ipi (codigo_empresa, data_inicial);

ALTER TABLE norda_fis.apuracao_ipi_item
    ADD COLUMN IF NOT EXISTS id_historico_ipi numeric(10) REFERENCES norda_fis.historico_ipi,
    ADD COLUMN IF NOT EXISTS observacao       varchar(500);

-- An entry of a principal assessment copied from an entry of one of its partials names that entry;
-- the totals count the partial's own entry, never its copy.
ALTER TABLE norda_fis.apuracao_icms_item
    ADD COLUMN IF NOT EXISTS id_apuracao_icms_item_parcial numeric(10);
CREATE INDEX IF NOT EXISTS apuracao_icms_item_apuracao ON norda_fis.apuracao_icms_item (id_apuracao_icms);

-- ICMS-ST per destination state: what the notes come to (valor_saida, valor_entrada, the ST of
-- returns), the previous month's carry, the payment data typed by the clerk and the totals the
-- closing writes back.
ALTER TABLE norda_fis.apuracao_icms_st
    ADD COLUMN IF NOT EXISTS valor_saida                   numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_entrada                 numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_devolucao_icms_st       numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS saldo_credor_periodo_anterior numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_icms_extra_apuracao_st  numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_tabela_obrigacao_icms      numeric(10) REFERENCES norda_fis.tabela_obrigacao_icms,
    ADD COLUMN IF NOT EXISTS codigo_receita_efd            varchar(10),
    ADD COLUMN IF NOT EXISTS data_vencimento_recolher      timestamp(0),
    ADD COLUMN IF NOT EXISTS total_debito                  numeric(15, 2),
    ADD COLUMN IF NOT EXISTS outro_debito                  numeric(15, 2),
    ADD COLUMN IF NOT EXISTS total_credito                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS outro_credito                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS estorno_credito               numeric(15, 2),
    ADD COLUMN IF NOT EXISTS estorno_debito                numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_devedor                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS imposto_recolher              numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_credor_transportar      numeric(15, 2),
    ADD COLUMN IF NOT EXISTS deducao                       numeric(15, 2);
CREATE UNIQUE INDEX IF NOT EXISTS apuracao_icms_st_uf ON norda_fis.apuracao_icms_st (id_apuracao_icms, uf);

ALTER TABLE norda_fis.apuracao_icms_st_item
    ADD COLUMN IF NOT EXISTS id_historico_icms numeric(10) REFERENCES norda_fis.historico_icms,
    ADD COLUMN IF NOT EXISTS codigo_ajuste     varchar(20),
    ADD COLUMN IF NOT EXISTS observacao        varchar(500),
    ADD COLUMN IF NOT EXISTS automatico        numeric(1) DEFAULT 0;

-- DIFAL (origem D) and the poverty fund (origem F) per state: the same shape; saldo_devedor and
-- imposto_recolher are stored by the run with the row's entries counted.
ALTER TABLE norda_fis.apuracao_difal
    ADD COLUMN IF NOT EXISTS valor_saida_difal             numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_saida_fcp               numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_entrada_difal           numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_entrada_fcp             numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_devolucao_difal         numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS saldo_credor_periodo_anterior numeric(15, 2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_tabela_obrigacao_icms      numeric(10) REFERENCES norda_fis.tabela_obrigacao_icms,
    ADD COLUMN IF NOT EXISTS codigo_receita_efd            varchar(10),
    ADD COLUMN IF NOT EXISTS data_vencimento_recolher      timestamp(0),
    ADD COLUMN IF NOT EXISTS total_debito                  numeric(15, 2),
    ADD COLUMN IF NOT EXISTS outro_debito                  numeric(15, 2),
    ADD COLUMN IF NOT EXISTS total_credito                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS outro_credito                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS estorno_credito               numeric(15, 2),
    ADD COLUMN IF NOT EXISTS estorno_debito                numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_devedor                 numeric(15, 2),
    ADD COLUMN IF NOT EXISTS imposto_recolher              numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_credor_transportar      numeric(15, 2),
    ADD COLUMN IF NOT EXISTS deducao                       numeric(15, 2);
CREATE UNIQUE INDEX IF NOT EXISTS apuracao_difal_uf ON norda_fis.apuracao_difal (id_apuracao_icms, uf, origem);

ALTER TABLE norda_fis.apuracao_difal_item
    ADD COLUMN IF NOT EXISTS id_historico_icms numeric(10) REFERENCES norda_fis.historico_icms,
    ADD COLUMN IF NOT EXISTS codigo_ajuste     varchar(20),
    ADD COLUMN IF NOT EXISTS observacao        varchar(500),
    ADD COLUMN IF NOT EXISTS automatico        numeric(1) DEFAULT 0;

-- The fiscal books' parameters of a company: the rates (percent) and adjustment codes of the
-- funds, and the payment codes of DIFAL and FUNDERSUL.
CREATE TABLE IF NOT EXISTS norda_fis.parametro_livros (
    codigo_empresa                integer PRIMARY KEY REFERENCES norda_fis.empresa,
    aliquota_feef                 numeric(7, 4),
    id_historico_feef             numeric(10) REFERENCES norda_fis.historico_icms,
    aliquota_fundersul            numeric(7, 4),
    id_historico_fundersul        numeric(10) REFERENCES norda_fis.historico_icms,
    id_tabela_obrigacao_fundersul numeric(10),
    codigo_receita_fundersul      varchar(10),
    codigo_receita_difal          varchar(10),
    id_tabela_obrigacao_difal     numeric(10)
);

-- The CFOPs whose accounting value the FUNDERSUL contribution is charged on, per company.
CREATE TABLE IF NOT EXISTS norda_fis.parametro_livros_cfop_fundersul (
    codigo_empresa integer NOT NULL REFERENCES norda_fis.empresa,
    cfop           numeric NOT NULL REFERENCES norda_mat.natureza_operacao,
    PRIMARY KEY (codigo_empresa, cfop)
);

-- The sales parameters of a company: FUNDEINFRA is charged when gerar_contribuicao_fundeinfra is 1
-- and recolhimento_fundeinfra is A (assessed by the fiscal books).
CREATE TABLE IF NOT EXISTS norda_ven.parametros (
    codigo_empresa integer PRIMARY KEY REFERENCES norda_fis.empresa
);
ALTER TABLE norda_ven.parametros
    ADD COLUMN IF NOT EXISTS gerar_contribuicao_fundeinfra numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS recolhimento_fundeinfra       char(1);

-- The EFD adjustments a sales-order category's invoices carry, per state; finalidade FI is the
-- FUNDEINFRA contribution, aliquota its rate (percent) on the invoices' ICMS.
CREATE TABLE IF NOT EXISTS norda_ven.categoria_ajustes_efd (
    sequencial_categoria_pedido numeric(10) NOT NULL,
    uf                          char(2) NOT NULL,
    finalidade                  varchar(2) NOT NULL,
    id_historico_icms           numeric(10) REFERENCES norda_fis.historico_icms,
    codigo_ajuste_doc_fiscal    varchar(10) NOT NULL,
    aliquota                    numeric(7, 4) NOT NULL DEFAULT 0,
    PRIMARY KEY (sequencial_categoria_pedido, uf, finalidade, codigo_ajuste_doc_fiscal)
);
