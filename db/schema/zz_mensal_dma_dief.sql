-- What the DMA (Bahia) and the DIEF read beyond the assessment and the fiscal documents. Loaded
-- after the GIA's file, whose fiscal-year settings these complete.

-- The fiscal year of a company: its period, its accountant and the accounting office's address.
ALTER TABLE norda_fis.configuracao_exercicio
    ADD COLUMN IF NOT EXISTS data_inicio                timestamp(0),
    ADD COLUMN IF NOT EXISTS data_final                 timestamp(0),
    ADD COLUMN IF NOT EXISTS contador_nome              varchar(100),
    ADD COLUMN IF NOT EXISTS contador_cpf               varchar(14),
    ADD COLUMN IF NOT EXISTS contador_crc               varchar(20),
    ADD COLUMN IF NOT EXISTS contador_fone              varchar(20),
    ADD COLUMN IF NOT EXISTS contador_email             varchar(100),
    ADD COLUMN IF NOT EXISTS contador_uf                char(2),
    ADD COLUMN IF NOT EXISTS end_escritorio_contabil    varchar(100),
    ADD COLUMN IF NOT EXISTS num_escritorio_contabil    varchar(10),
    ADD COLUMN IF NOT EXISTS bairro_escritorio_contabil varchar(60),
    ADD COLUMN IF NOT EXISTS fone_escritorio_contabil   varchar(20),
    ADD COLUMN IF NOT EXISTS cep_escritorio_contabil    varchar(10);

-- Cities of Bahia and Pará the two declarations' companies are in.
INSERT INTO norda_fin.cidade (id_cidade, nome, uf, codigo_municipio_ibge) VALUES
    (3601, 'BARREIRAS', 'BA', 2903201), (3602, 'FEIRA DE SANTANA', 'BA', 2910800),
    (3603, 'BELEM', 'PA', 1501402), (3604, 'MARABA', 'PA', 1504208);
INSERT INTO norda_fin.cep (cep, id_cidade, logradouro, bairro) VALUES
    ('47800000', 3601, 'RUA BARAO DE COTEGIPE', 'CENTRO'), ('44001000', 3602, 'AVENIDA GETULIO VARGAS', 'CENTRO'),
    ('66010000', 3603, 'AVENIDA PRESIDENTE VARGAS', 'CAMPINA'), ('68500000', 3604, 'RODOVIA TRANSAMAZONICA', 'NOVA MARABA');

-- =============================================================================================
-- The DIEF.

-- Establishments the DIEF's balances are read for: active ones, of the company's own group
-- (coligada 0).
ALTER TABLE norda_fis.filial ADD COLUMN IF NOT EXISTS ativo numeric(1) NOT NULL DEFAULT 1;

-- The DIEF's revenue codes, and the taxes of a month the clerk declares under them (annex III):
-- valor_total is valor less ressarcimento (refund or compensation).
CREATE TABLE norda_fis.dief_outras_obrigacoes (
    id_dief_outras_obrigacoes numeric(10) PRIMARY KEY,
    codigo                    numeric(4) NOT NULL UNIQUE,
    descricao                 varchar(200) NOT NULL
);
INSERT INTO norda_fis.dief_outras_obrigacoes (id_dief_outras_obrigacoes, codigo, descricao) VALUES
    (1, 1113, 'ICMS - Substituição Tributária por Operação'), (2, 1120, 'ICMS - Antecipação Especial'),
    (3, 1244, 'ICMS - Diferencial de Alíquota'), (4, 1253, 'ICMS - Importação'),
    (5, 1342, 'ICMS - Substituição Tributária Interna'), (6, 1902, 'ICMS - Parcelamento');
CREATE SEQUENCE norda_fis.sq_dief_anexo_iii;
CREATE TABLE norda_fis.dief_anexo_iii (
    id_dief_anexo_iii         numeric(10) PRIMARY KEY,
    id_apuracao_icms          numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms,
    id_dief_outras_obrigacoes numeric(10) REFERENCES norda_fis.dief_outras_obrigacoes,
    valor                     numeric(15, 2),
    ressarcimento             numeric(15, 2),
    valor_total               numeric(15, 2)
);
CREATE INDEX dief_anexo_iii_apuracao ON norda_fis.dief_anexo_iii (id_apuracao_icms);

-- The assessment's totals as the DIEF declares them, one row per assessment:
--   valor_imposto_icms_debito / _credito  the tax of the period's exits / entries (valor_saida / valor_entrada)
--   outros_debitos_icms / outros_credito_icms  the adjustment items of kind D / C that are not reversals
--   outros_credito_icms_anexoiii  those C items whose code the DIEF does not declare apart (historico_icms.dief 0)
--   estornos_credito_icms / estornos_debito_icms, total_debito_imposto_icms / total_credito_imposto_icms,
--   saldo_credor_icms (the previous period's credit), saldo_devedor_icms, deducao_icms,
--   imposto_recolher_icms, saldocr_trans_seguinte_icms  the assessment row's own columns
CREATE VIEW norda_fis.v_apuracao_dief AS
SELECT a.id_apuracao_icms,
       a.valor_saida AS valor_imposto_icms_debito,
       (SELECT sum(i.valor) FROM norda_fis.apuracao_icms_item i
          JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
         WHERE i.id_apuracao_icms = a.id_apuracao_icms AND h.tipo = 'D' AND coalesce(h.estorno, 0) = 0)
           AS outros_debitos_icms,
       a.estorno_credito AS estornos_credito_icms,
       a.total_debito AS total_debito_imposto_icms,
       a.valor_entrada AS valor_imposto_icms_credito,
       a.estorno_debito AS estornos_debito_icms,
       (SELECT sum(i.valor) FROM norda_fis.apuracao_icms_item i
          JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
         WHERE i.id_apuracao_icms = a.id_apuracao_icms AND h.tipo = 'C' AND coalesce(h.estorno, 0) = 0)
           AS outros_credito_icms,
       (SELECT sum(i.valor) FROM norda_fis.apuracao_icms_item i
          JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
         WHERE i.id_apuracao_icms = a.id_apuracao_icms AND h.tipo = 'C' AND coalesce(h.estorno, 0) = 0
           AND coalesce(h.dief, 0) = 0)
           AS outros_credito_icms_anexoiii,
       a.saldo_credor_periodo_anterior AS saldo_credor_icms,
       a.total_credito AS total_credito_imposto_icms,
       a.saldo_devedor AS saldo_devedor_icms,
       a.deducao AS deducao_icms,
       a.imposto_recolher AS imposto_recolher_icms,
       a.saldo_credor_transportar AS saldocr_trans_seguinte_icms
  FROM norda_fis.apuracao_icms a;

-- The ledger: accounts of a company (grupo_contas 01 assets, 04 expenses; tipo_classificacao
-- A asset, D debit, C credit) and the movement of an account per establishment and day (id_filial
-- null: the head office).
ALTER TABLE norda_fis.conta_contabil
    ADD COLUMN IF NOT EXISTS codigo_empresa     integer REFERENCES norda_fis.empresa,
    ADD COLUMN IF NOT EXISTS grupo_contas       varchar(2),
    ADD COLUMN IF NOT EXISTS tipo_classificacao char(1);
CREATE TABLE norda_fis.saldo_conta (
    codigo_conta_contabil numeric(10) NOT NULL REFERENCES norda_fis.conta_contabil,
    id_filial             numeric(10),
    data                  timestamp(0) NOT NULL,
    total_debito          numeric(15, 2) NOT NULL DEFAULT 0,
    total_credito         numeric(15, 2) NOT NULL DEFAULT 0
);
CREATE INDEX saldo_conta_conta ON norda_fis.saldo_conta (codigo_conta_contabil, data);

-- The DIEF's expense and stock categories, and the accounts each sums.
CREATE TABLE norda_fis.parametros_despesas_dief (
    codigo_despesa_dief numeric(2) PRIMARY KEY,
    descricao           varchar(100) NOT NULL
);
INSERT INTO norda_fis.parametros_despesas_dief (codigo_despesa_dief, descricao) VALUES
    (1, 'Água'), (2, 'Energia Elétrica'), (3, 'Telefone'), (4, 'Aluguel'), (5, 'Salários e Encargos'),
    (6, 'Pró-labore'), (7, 'Honorários'), (8, 'Fretes e Carretos'), (9, 'Combustíveis'), (10, 'Outras Despesas');
CREATE TABLE norda_fis.despesas_contas_dief (
    codigo_despesa_dief   numeric(2) NOT NULL REFERENCES norda_fis.parametros_despesas_dief,
    codigo_conta_contabil numeric(10) NOT NULL REFERENCES norda_fis.conta_contabil,
    PRIMARY KEY (codigo_despesa_dief, codigo_conta_contabil)
);
CREATE TABLE norda_fis.parametros_estoque_dief (
    codigo_estoque_dief numeric(2) PRIMARY KEY,
    descricao           varchar(100) NOT NULL
);
INSERT INTO norda_fis.parametros_estoque_dief (codigo_estoque_dief, descricao) VALUES
    (1, 'Mercadorias para Revenda'), (2, 'Matérias-primas e Produtos'), (3, 'Bens de Terceiros em Poder do Contribuinte');
CREATE TABLE norda_fis.estoque_contas_dief (
    codigo_estoque_dief   numeric(2) NOT NULL REFERENCES norda_fis.parametros_estoque_dief,
    codigo_conta_contabil numeric(10) NOT NULL REFERENCES norda_fis.conta_contabil,
    PRIMARY KEY (codigo_estoque_dief, codigo_conta_contabil)
);
CREATE VIEW norda_fis.v_despesas_dief AS
SELECT codigo_despesa_dief AS id, descricao AS despesa FROM norda_fis.parametros_despesas_dief;
CREATE VIEW norda_fis.v_estoque_dief AS
SELECT codigo_estoque_dief AS id, descricao AS estoque FROM norda_fis.parametros_estoque_dief;

CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;

-- The account's balance (debits less credits) before the day, for one establishment: p_filial is
-- the establishment's id plus 1, 1 for the head office. The last three arguments are the host's
-- cost-centre filters, not used here.
CREATE FUNCTION pkg_conta_contabil.saldo_anterior(p_conta numeric, p_data timestamp, p_filial numeric,
                                                  p_centro numeric, p_projeto numeric, p_outro numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_conta_contabil.saldo_anterior');
    RETURN coalesce((SELECT sum(s.total_debito - s.total_credito) FROM norda_fis.saldo_conta s
                      WHERE s.codigo_conta_contabil = p_conta AND coalesce(s.id_filial, 0) = p_filial - 1
                        AND s.data < p_data), 0);
END;
$$;

-- One part of a street address "TYPE NAME, NUMBER": T the type's abbreviation when the first word
-- is a type (RUA R, AVENIDA AV, ...), L the name, N the number after the comma.
CREATE FUNCTION norda_fis.formata_logradouro(p_endereco text, p_parte text) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_rua    text := trim(split_part(coalesce(p_endereco, ''), ',', 1));
    v_numero text := trim(substr(coalesce(p_endereco, ''), length(split_part(coalesce(p_endereco, ''), ',', 1)) + 2));
    v_tipo   text := upper(split_part(v_rua, ' ', 1));
    v_sigla  text;
BEGIN
    PERFORM norda.falha_simulada('norda_fis.formata_logradouro');
    v_sigla := CASE v_tipo WHEN 'RUA' THEN 'R' WHEN 'AVENIDA' THEN 'AV' WHEN 'TRAVESSA' THEN 'TV'
                           WHEN 'RODOVIA' THEN 'ROD' WHEN 'ALAMEDA' THEN 'AL' WHEN 'PRACA' THEN 'PC'
                           WHEN 'ESTRADA' THEN 'EST' WHEN 'QUADRA' THEN 'QD' END;
    RETURN CASE upper(p_parte)
               WHEN 'T' THEN coalesce(v_sigla, '')
               WHEN 'L' THEN CASE WHEN v_sigla IS NULL THEN v_rua ELSE trim(substr(v_rua, length(v_tipo) + 1)) END
               WHEN 'N' THEN v_numero
           END;
END;
$$;
