-- Block 1 of the EFD: the export control of records 1100 to 1110, the card and bank receipts of
-- record 1601 and the contingency forms of 1700/1710.

-- ---------------------------------------------------------------------------------------------
-- Exports (1100, 1105, 1110)

-- The natures of goods bought for export and of their export (indirect export), and of a
-- transport service (the value added of the transport documents).
INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES
    (5353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S'),
    (1501, 'ENTRADA DE MERCADORIA RECEBIDA COM FIM ESPECIFICO DE EXPORTACAO', 'E'),
    (7501, 'EXPORTACAO DE MERCADORIAS RECEBIDAS COM FIM ESPECIFICO DE EXPORTACAO', 'S')
    ON CONFLICT DO NOTHING;

-- The country's code in the foreign-trade system (PAIS of 1100); the BACEN code stands in for it.
ALTER TABLE norda_fis.pais ADD COLUMN IF NOT EXISTS codigo_siscomex varchar(3);

-- The export declaration of an invoice: its kind (0 a declaration with registration, 1 a simplified
-- one, 2 an electronic one), number and date; the sales order it bills (the destination country).
ALTER TABLE norda_ven.invoice
    ADD COLUMN IF NOT EXISTS tipo_declaracao_exp numeric(1),
    ADD COLUMN IF NOT EXISTS data_declaracao_exp timestamp(0),
    ADD COLUMN IF NOT EXISTS id_ordem_venda      numeric(10) REFERENCES norda_ven.ordem_venda;

-- A container of goods bought for export through a trading company (indirect export) and that
-- supplier's entity.
ALTER TABLE norda_ven.container
    ADD COLUMN IF NOT EXISTS exportacao_indireta   numeric(1) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS codigo_fornecedor_ind numeric(10) REFERENCES norda_ven.entidade (codigo_entidade);

-- The purchase notes of an indirect export's container, per product: quantity and unit as bought.
CREATE TABLE IF NOT EXISTS norda_ven.container_export_indireta (
    id_container_export_indireta numeric(10) PRIMARY KEY,
    id_container                 numeric(10) NOT NULL REFERENCES norda_ven.container,
    sequencial_nota_entrada      numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal,
    codigo_produto               varchar(20) NOT NULL,
    quantidade                   numeric(15, 4) NOT NULL,
    unidade_medida               varchar(6)
);

-- ---------------------------------------------------------------------------------------------
-- Value added per municipality (1400)

-- The categories a company reports in the DIPAM (value added of the municipalities), incoming or
-- sales, each with its code in the state's item table (none: the product names the line).
CREATE TABLE IF NOT EXISTS norda_fis.parametro_dipam (
    id_parametro_dipam           numeric(10) PRIMARY KEY,
    codigo_empresa               integer NOT NULL REFERENCES norda_fis.parametro_livros,
    sequencial_categoria_entrada numeric(10) REFERENCES norda_mat.categoria_nota_entrada,
    sequencial_categoria_pedido  numeric(10) REFERENCES norda_ven.categoria_pedido,
    codigo_ipm                   varchar(20),
    CHECK ((sequencial_categoria_entrada IS NULL) <> (sequencial_categoria_pedido IS NULL))
);

-- ---------------------------------------------------------------------------------------------
-- Card and bank receipts (1601)

ALTER TABLE norda_fis.empresa
    ADD COLUMN IF NOT EXISTS gerar_registro_1601     numeric(1) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS mov_manuais_1601        numeric(1) NOT NULL DEFAULT 0,  -- origin B
    ADD COLUMN IF NOT EXISTS mov_receber_1601        numeric(1) NOT NULL DEFAULT 0,  -- origin R
    ADD COLUMN IF NOT EXISTS mov_contra_partida_1601 numeric(1) NOT NULL DEFAULT 0,  -- origin O
    ADD COLUMN IF NOT EXISTS mov_extrato_1601        numeric(1) NOT NULL DEFAULT 0;  -- origin C

-- The CNPJ of the marketplace a sales category sells through.
ALTER TABLE norda_ven.categoria_pedido ADD COLUMN IF NOT EXISTS cnpj_intermediador varchar(20);

-- A point-of-sale receipt's issue form (1 offline) and its payments by card.
ALTER TABLE norda_pdv.cupom ADD COLUMN IF NOT EXISTS tipo_emissao_nfce numeric(1) NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS norda_pdv.cartao_operadora (
    id_cartao_operadora numeric(10) PRIMARY KEY,
    nome                varchar(60) NOT NULL,
    codigo_entidade     numeric(10) NOT NULL REFERENCES norda_ven.entidade (codigo_entidade)
);
CREATE TABLE IF NOT EXISTS norda_pdv.cartao_tarifa (
    id_cartao_tarifa    numeric(10) PRIMARY KEY,
    id_cartao_operadora numeric(10) NOT NULL REFERENCES norda_pdv.cartao_operadora,
    descricao           varchar(60),
    percentual_tarifa   numeric(7, 4) NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS norda_pdv.cupom_recebimento (
    id_cupom_recebimento numeric(10) PRIMARY KEY,
    id_cupom             numeric(10) NOT NULL REFERENCES norda_pdv.cupom ON DELETE CASCADE,
    id_cartao_tarifa     numeric(10) REFERENCES norda_pdv.cartao_tarifa,
    valor                numeric(15, 2) NOT NULL
);

-- Bank accounts, movement species (type C credit, D debit), histories and movements. A movement's
-- origin: B manual, R receivable titles, O counterpart entry, C bank statement.
CREATE TABLE IF NOT EXISTS norda_fin.conta_bancaria (
    id_conta_bancaria numeric(10) PRIMARY KEY,
    codigo_agencia    varchar(20) NOT NULL REFERENCES norda_fin.agencia,
    numero_conta      varchar(20) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_fin.especie_movimento (
    id_especie_movimento numeric(10) PRIMARY KEY,
    descricao            varchar(60) NOT NULL,
    tipo                 char(1) NOT NULL CHECK (tipo IN ('C', 'D'))
);
CREATE TABLE IF NOT EXISTS norda_fin.historico_bancario (
    id_historico_bancario numeric(10) PRIMARY KEY,
    descricao             varchar(60) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_fin.movimento_bancario (
    id_movimento_bancario numeric(10) PRIMARY KEY,
    codigo_empresa        integer NOT NULL REFERENCES norda_fis.empresa,
    id_conta_bancaria     numeric(10) NOT NULL REFERENCES norda_fin.conta_bancaria,
    id_especie_movimento  numeric(10) NOT NULL REFERENCES norda_fin.especie_movimento,
    id_historico_bancario numeric(10) REFERENCES norda_fin.historico_bancario,
    data_movimento        timestamp(0) NOT NULL,
    origem                char(1) NOT NULL CHECK (origem IN ('B', 'R', 'O', 'C')),
    valor                 numeric(15, 2) NOT NULL
);
-- The titles and cheques a movement received, at their gross amounts.
CREATE TABLE IF NOT EXISTS norda_fin.movimento_bancario_recebimento (
    id_movimento_bancario_recebimento numeric(10) PRIMARY KEY,
    id_movimento_bancario             numeric(10) NOT NULL REFERENCES norda_fin.movimento_bancario ON DELETE CASCADE,
    tipo                              char(1) NOT NULL CHECK (tipo IN ('T', 'C')),  -- title or cheque
    valor_bruto                       numeric(15, 2) NOT NULL
);
-- The bank histories a company reports in record 1601.
CREATE TABLE IF NOT EXISTS norda_fis.empresa_historico_bancario_efd (
    codigo_empresa        integer NOT NULL REFERENCES norda_fis.empresa,
    id_historico_bancario numeric(10) NOT NULL REFERENCES norda_fin.historico_bancario,
    PRIMARY KEY (codigo_empresa, id_historico_bancario)
);

-- ---------------------------------------------------------------------------------------------
-- Contingency forms (1700, 1710)

-- The authorisations of a company's NF-e issued in contingency, per series.
CREATE TABLE IF NOT EXISTS norda_ven.parametros_nfe_contingencia (
    id_parametros_nfe_contingencia numeric(10) PRIMARY KEY,
    codigo_empresa                 integer NOT NULL REFERENCES norda_fis.empresa,
    serie                          varchar(5) NOT NULL,
    numero_autorizacao             varchar(20),
    data_inicio                    timestamp(0) NOT NULL,
    data_fim                       timestamp(0)
);

-- NF-e number ranges voided at the tax authority.
CREATE TABLE IF NOT EXISTS norda_mat.inutilizacao_nfe (
    id_inutilizacao_nfe numeric(10) PRIMARY KEY,
    codigo_empresa      integer NOT NULL REFERENCES norda_fis.empresa,
    serie               varchar(5) NOT NULL,
    numero_inicial      numeric(10) NOT NULL,
    numero_final        numeric(10) NOT NULL,
    data_criacao        timestamp(0) NOT NULL
);
-- The CT-e number ranges voided at the tax authority. The voided numbers are kept once, one row per
-- number, in norda_fis.inutilizacao_cte, which the host's pkg_cte.ppl_inutilizacao_cte lists (the
-- Sintegra file and the EFD's D100 read them there); a voiding is the run of consecutive numbers of
-- one company and series voided at one moment.
CREATE OR REPLACE VIEW norda_fis.cte_inutilizacao AS
WITH n AS (
    SELECT i.codigo_empresa, i.serie, CAST(norda.so_numero(i.numero) AS numeric) AS numero, i.data_criacao
      FROM norda_fis.inutilizacao_cte i
     WHERE nullif(norda.so_numero(i.numero), '') IS NOT NULL
), s AS (
    SELECT n.*, n.numero - row_number() OVER (PARTITION BY n.codigo_empresa, n.serie, n.data_criacao
                                              ORDER BY n.numero) AS sequencia
      FROM n
)
SELECT CAST(row_number() OVER (ORDER BY s.codigo_empresa, s.serie, s.data_criacao, min(s.numero)) AS numeric(10))
           AS id_cte_inutilizacao,
       s.codigo_empresa, s.serie, min(s.numero) AS numero_inicial, max(s.numero) AS numero_final, s.data_criacao
  FROM s
 GROUP BY s.codigo_empresa, s.serie, s.data_criacao, s.sequencia;

-- The company's CNPJ (digits).
CREATE OR REPLACE FUNCTION norda_mat.cnpj(p_codigo_empresa integer) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT regexp_replace(e.cgc, '[^0-9]', '', 'g') FROM norda_fis.empresa e WHERE e.codigo_empresa = p_codigo_empresa
$$;

-- The last number of the run of contingency NF-e that starts at p_numero: the company's outgoing
-- notes of that series and contingency form, issued in the period, whose numbers follow each other
-- without a gap; a cancelled note or a number voided in the period keeps the run going.
CREATE OR REPLACE FUNCTION norda_nfe.sequencia_contingencia(p_data_inicial timestamp, p_data_final timestamp,
                                                            p_numero numeric, p_codigo_empresa integer,
                                                            p_serie varchar, p_id_parametro numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
    WITH RECURSIVE numeros AS (
        SELECT DISTINCT CAST(n.documento AS numeric) AS numero
          FROM norda_nfe.nota_fiscal n
         WHERE n.codigo_empresa = p_codigo_empresa AND n.tipo_documento = 1 AND n.emitente = 0
           AND n.modelo = '55' AND n.tipo_emissao IN (2, 5)
           AND coalesce(n.serie, '') = coalesce(p_serie, '')
           AND n.documento ~ '^[0-9]+$'
           AND n.data_emissao >= p_data_inicial AND n.data_emissao < p_data_final + interval '1 day'
        UNION
        SELECT generate_series(i.numero_inicial, i.numero_final)
          FROM norda_mat.inutilizacao_nfe i
         WHERE i.codigo_empresa = p_codigo_empresa AND coalesce(i.serie, '') = coalesce(p_serie, '')
           AND i.data_criacao >= p_data_inicial AND i.data_criacao < p_data_final + interval '1 day'),
    seguida AS (
        SELECT p_numero AS numero
        UNION
        SELECT s.numero + 1 FROM seguida s JOIN numeros x ON x.numero = s.numero + 1)
    SELECT max(numero) FROM seguida
$$;

-- The CNPJ check of the inconsistency report: 1 when the digits of p_cnpj are a CNPJ (fourteen
-- digits, not all the same, both check digits right), else 0.
CREATE OR REPLACE FUNCTION norda_mat.cnpj(p_cnpj varchar) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    d text := regexp_replace(coalesce(p_cnpj, ''), '[^0-9]', '', 'g');
    pesos int[] := ARRAY[6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
    soma int;
    dv int;
BEGIN
    IF length(d) <> 14 OR d ~ '^(.)\1*$' THEN
        RETURN 0;
    END IF;
    FOR n IN 12..13 LOOP
        soma := 0;
        FOR i IN 1..n LOOP
            soma := soma + substr(d, i, 1)::int * pesos[i + 13 - n];
        END LOOP;
        dv := CASE WHEN soma % 11 < 2 THEN 0 ELSE 11 - soma % 11 END;
        IF dv <> substr(d, n + 1, 1)::int THEN
            RETURN 0;
        END IF;
    END LOOP;
    RETURN 1;
END;
$$;
