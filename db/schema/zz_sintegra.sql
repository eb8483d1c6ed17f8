-- What the Sintegra file reads beyond the fiscal documents: the record flags the item views do not
-- derive, the export, transport, cattle and stock chains its records follow, the stand-ins of the
-- host's stock, price and voided-CT-e functions, and the software-house settings of record 88 SF.
-- Objects other declarations may also name are created only where they are missing.

-- The software house that makes the generating program (record 88 SF of a company in MS). No values
-- are built in: the clerk's installation fills them.
ALTER TABLE norda.config_norda
    ADD COLUMN IF NOT EXISTS sintegra_sf_nome        varchar(35),
    ADD COLUMN IF NOT EXISTS sintegra_sf_cnpj        varchar(14),
    ADD COLUMN IF NOT EXISTS sintegra_sf_cpf_tecnico varchar(11),
    ADD COLUMN IF NOT EXISTS sintegra_sf_fone        varchar(11),
    ADD COLUMN IF NOT EXISTS sintegra_sf_email       varchar(50);

-- The complement of the company's address as record 11 names it ("S/N" when empty).
ALTER TABLE norda_fis.empresa ADD COLUMN IF NOT EXISTS identificacao_empresa varchar(60);

-- Incoming-note categories: registro_88_grf 1 puts their notes into the GRF lines of record 88
-- (SP); livro_fiscal 1 books them.
ALTER TABLE norda_mat.categoria_nota_entrada
    ADD COLUMN IF NOT EXISTS registro_88_grf numeric(1) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS livro_fiscal    numeric(1) NOT NULL DEFAULT 1;

-- Sales-order categories: operacao B or V marks the sales of cash registers (record 61).
CREATE TABLE IF NOT EXISTS norda_ven.categoria_pedido (
    sequencial_categoria_pedido numeric(10) PRIMARY KEY,
    descricao                   varchar(100)
);
ALTER TABLE norda_ven.categoria_pedido ADD COLUMN IF NOT EXISTS operacao char(1);

-- Carriers and transport modes (record 88 T).
CREATE TABLE IF NOT EXISTS norda_ven.transportadora (
    id_transportadora  numeric(10) PRIMARY KEY,
    nome               varchar(100),
    cgc                varchar(20),
    uf                 char(2),
    inscricao_estadual varchar(20),
    placa_veiculo      varchar(8),
    uf_placa           char(2)
);
CREATE TABLE IF NOT EXISTS norda_mat.modalidade_transporte (
    id_modalidade_transporte     numeric(10) PRIMARY KEY,
    codigo_modalidade_transporte numeric(1) NOT NULL,
    descricao                    varchar(60),
    utiliza_placa                numeric(1)
);

-- The entry of an incoming note in the host's books: the day it was booked, its situation (C
-- cancelled and R refused are out of the books), freight (C paid by the sender), carrier and mode.
CREATE TABLE IF NOT EXISTS norda_mat.nota_entrada (
    sequencial_nota_entrada numeric(10) PRIMARY KEY REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE
);
ALTER TABLE norda_mat.nota_entrada
    ADD COLUMN IF NOT EXISTS data_livro               timestamp(0),
    ADD COLUMN IF NOT EXISTS situacao                 char(1) NOT NULL DEFAULT 'N',
    ADD COLUMN IF NOT EXISTS tipo_frete               char(1),
    ADD COLUMN IF NOT EXISTS id_transportadora        numeric(10) REFERENCES norda_ven.transportadora,
    ADD COLUMN IF NOT EXISTS id_modalidade_transporte numeric(10) REFERENCES norda_mat.modalidade_transporte;

-- The exit of an outgoing note in the host's books (record 71 names a transport document's own
-- book row; a transport document without one carries no covered note).
CREATE TABLE IF NOT EXISTS norda_mat.nota_saida (
    id_nota_fiscal numeric(10) PRIMARY KEY REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE
);
ALTER TABLE norda_mat.nota_saida
    ADD COLUMN IF NOT EXISTS sequencial_nota_saida numeric(10) GENERATED ALWAYS AS (id_nota_fiscal) STORED;

-- The accountant of a company's fiscal year and the days it runs from and to (record 88 EC).
ALTER TABLE norda_fis.configuracao_exercicio
    ADD COLUMN IF NOT EXISTS data_inicio   timestamp(0),
    ADD COLUMN IF NOT EXISTS data_final    timestamp(0),
    ADD COLUMN IF NOT EXISTS contador_nome varchar(100),
    ADD COLUMN IF NOT EXISTS contador_crc  varchar(20);

-- Countries with their central bank code (record 85) and the destination of a sales order.
CREATE TABLE IF NOT EXISTS norda_fis.pais (
    codigo_pais  numeric(5) PRIMARY KEY,
    nome         varchar(60) NOT NULL,
    codigo_bacen varchar(5)
);
INSERT INTO norda_fis.pais (codigo_pais, nome, codigo_bacen) VALUES
    (1058, 'BRASIL', '1058'), (249, 'ESTADOS UNIDOS', '2496'), (160, 'CHINA', '1600'), (63, 'ARGENTINA', '0639')
    ON CONFLICT DO NOTHING;
ALTER TABLE norda_ven.ordem_venda ADD COLUMN IF NOT EXISTS codigo_pais numeric(5) REFERENCES norda_fis.pais;

-- The export documents of an export invoice: declaration (SD) with its endorsement, registration
-- (RE) with its approval and the bill of lading.
ALTER TABLE norda_ven.invoice
    ADD COLUMN IF NOT EXISTS numero_sd                varchar(30),
    ADD COLUMN IF NOT EXISTS data_sd                  timestamp(0),
    ADD COLUMN IF NOT EXISTS data_aprovacao_documento timestamp(0),
    ADD COLUMN IF NOT EXISTS numero_bl                varchar(30);

-- The code the SP tax office gives a material in the GRF lines (record 88 E).
CREATE TABLE IF NOT EXISTS norda_fis.produto_sefaz_grf (
    codigo_material    numeric(10) PRIMARY KEY REFERENCES norda_mat.material,
    codigo_produto_grf varchar(14) NOT NULL
);

-- Cattle purchases (record 88 ST): the order, its receipt and weighing, and the producer's note
-- of the same order and rural property as the incoming note.
CREATE TABLE IF NOT EXISTS norda_pec.propriedade_rural (
    id_propriedade_rural numeric(10) PRIMARY KEY,
    nome                 varchar(100),
    inscricao_produtor   varchar(20)
);
ALTER TABLE norda_pec.propriedade_rural ADD COLUMN IF NOT EXISTS inscricao_produtor varchar(20);
CREATE TABLE IF NOT EXISTS norda_pec.ordem_compra_gado (
    id_ordem_compra_gado numeric(10) PRIMARY KEY,
    codigo_empresa       integer REFERENCES norda_fis.empresa,
    id_nota_fiscal       numeric(10) REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS norda_pec.recebimento_gado (
    id_recebimento_gado  numeric(10) PRIMARY KEY,
    id_ordem_compra_gado numeric(10) NOT NULL REFERENCES norda_pec.ordem_compra_gado ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS norda_pec.pesagem_gado (
    id_pesagem_gado     numeric(10) PRIMARY KEY,
    id_recebimento_gado numeric(10) NOT NULL REFERENCES norda_pec.recebimento_gado ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS norda_pec.nota_fiscal_produtor (
    id_nota_fiscal_produtor     numeric(10) PRIMARY KEY,
    id_ordem_compra_gado        numeric(10) NOT NULL REFERENCES norda_pec.ordem_compra_gado ON DELETE CASCADE,
    id_propriedade_rural        numeric(10) REFERENCES norda_pec.propriedade_rural,
    numero_nota_fiscal_produtor varchar(20)
);

-- The stock price table of each company (record 74's unit value) and the key a price table gives a
-- product.
CREATE TABLE IF NOT EXISTS norda_ven.parametros (
    codigo_empresa integer PRIMARY KEY REFERENCES norda_fis.empresa
);
ALTER TABLE norda_ven.parametros ADD COLUMN IF NOT EXISTS tabela_preco_estoque numeric(10);
ALTER TABLE norda_ven.produto ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);

-- Stand-in of the host's stock: the quantities counted per company, material and day, and the
-- latest count at or before a day.
CREATE TABLE IF NOT EXISTS norda_mat.posicao_estoque (
    codigo_empresa  integer NOT NULL REFERENCES norda_fis.empresa,
    codigo_material numeric(10) NOT NULL REFERENCES norda_mat.material,
    data            timestamp(0) NOT NULL,
    quantidade      numeric(15, 3) NOT NULL,
    PRIMARY KEY (codigo_empresa, codigo_material, data)
);
CREATE OR REPLACE FUNCTION norda_mat.estoque_atual(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('norda_mat.estoque_atual');
    RETURN coalesce((SELECT p.quantidade FROM norda_mat.posicao_estoque p
                      WHERE p.codigo_empresa = p_empresa AND p.codigo_material = p_material
                        AND p.data <= p_data
                      ORDER BY p.data DESC LIMIT 1), 0);
END;
$$;

-- Stand-in of the host's price tables: a product's price in a table from a day on.
CREATE SCHEMA IF NOT EXISTS pkg_ajuste_preco_item;
CREATE TABLE IF NOT EXISTS norda_ven.preco_tabela (
    tabela_preco       numeric(10) NOT NULL,
    sequencial_produto numeric(10) NOT NULL,
    data_inicio        timestamp(0) NOT NULL,
    preco              numeric(17, 6) NOT NULL,
    PRIMARY KEY (tabela_preco, sequencial_produto, data_inicio)
);
CREATE OR REPLACE FUNCTION pkg_ajuste_preco_item.preco_calculado_data(p_tabela numeric, p_produto numeric,
                                                                      p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_ajuste_preco_item.preco_calculado_data');
    RETURN coalesce((SELECT t.preco FROM norda_ven.preco_tabela t
                      WHERE t.tabela_preco = p_tabela AND t.sequencial_produto = p_produto
                        AND t.data_inicio <= p_data
                      ORDER BY t.data_inicio DESC LIMIT 1), 0);
END;
$$;

-- Stand-in of the host's voided CT-e numbers: the numbers the tax office voided for a company, and
-- the rows of a period (the last argument is the host's kind of listing; 1 lists them all, and so does
-- a call without it, as the files before 2022 make it).
CREATE SCHEMA IF NOT EXISTS pkg_cte;
CREATE TABLE IF NOT EXISTS norda_fis.inutilizacao_cte (
    codigo_empresa integer NOT NULL REFERENCES norda_fis.empresa,
    serie          varchar(5) NOT NULL,
    numero         varchar(20) NOT NULL,
    data_criacao   timestamp(0) NOT NULL,
    PRIMARY KEY (codigo_empresa, serie, numero)
);
CREATE OR REPLACE FUNCTION pkg_cte.ppl_inutilizacao_cte(p_empresa numeric, p_inicio timestamp, p_fim timestamp,
                                                        p_tipo numeric DEFAULT 1)
RETURNS TABLE (serie varchar, numero varchar, data_criacao timestamp) LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_cte.ppl_inutilizacao_cte');
    RETURN QUERY SELECT i.serie, i.numero, i.data_criacao FROM norda_fis.inutilizacao_cte i
                  WHERE i.codigo_empresa = p_empresa
                    AND CAST(i.data_criacao AS date) BETWEEN CAST(p_inicio AS date) AND CAST(p_fim AS date)
                  ORDER BY i.data_criacao, i.serie, i.numero;
END;
$$;

-- =============================================================================================
-- The participant rules of the Sintegra records.

-- CNPJ/CPF: fourteen zeros abroad, otherwise its digits (null when it has none).
CREATE OR REPLACE FUNCTION norda_fis.sintegra_cnpj(p_uf text, p_cpf_cnpj text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_uf = 'EX' THEN '00000000000000'
                ELSE nullif(replace(replace(replace(replace(norda.so_numero(p_cpf_cnpj), '.', ''), '-', ''), '/', ''),
                                    'CPF', ''), '') END
$$;

-- State registration: ISENTO abroad and for a person; otherwise trimmed, the police-registration
-- suffixes, points and dashes removed, and "I S E N T O" written as ISENTO and eight blanks. A
-- participant with no registration left is not registered, which the layout writes as ISENTO too.
CREATE OR REPLACE FUNCTION norda_fis.sintegra_ie(p_uf text, p_tipo text, p_inscricao text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_uf = 'EX' OR p_tipo = 'F' THEN 'ISENTO'
                ELSE coalesce(nullif(trim(
                         replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
                         trim(p_inscricao), 'SSP/MS', ''), '.', ''), '-', ''), 'RG', ''), 'SSP/MT', ''), 'SSPMS', ''),
                         'SSP/PR', ''), 'SSP/SP', ''), 'SSP/RN', ''), 'I S E N T O', 'ISENTO        ')), ''),
                         'ISENTO') END
$$;

-- Series: its digits, 1 when it has none.
CREATE OR REPLACE FUNCTION norda_fis.sintegra_serie(p_serie text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(coalesce(nullif(norda.so_numero(p_serie), ''), '1'), '-', ' ')
$$;

-- Number: a number longer than six characters keeps its last six.
CREATE OR REPLACE FUNCTION norda_fis.sintegra_numero(p_numero text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN length(p_numero) > 6 THEN CAST(right(p_numero, 6) AS numeric) ELSE CAST(p_numero AS numeric) END
$$;

-- Model: 55 for an NF-e, 01 otherwise.
CREATE OR REPLACE FUNCTION norda_fis.sintegra_modelo(p_especie text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN upper(p_especie) = 'NFE' THEN '55' ELSE '01' END
$$;

-- Series letter and subseries of records 70, 71, 76 and 77.
CREATE OR REPLACE FUNCTION norda_fis.sintegra_letra_serie(p_serie text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(nullif(replace(substr(p_serie, 1, 1), '-', ' '), ''), ' ')
$$;
CREATE OR REPLACE FUNCTION norda_fis.sintegra_subserie(p_serie text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(nullif(trim(replace(replace(substr(p_serie, 2, 2), '-', ' '), '.', ' ')), ''), ' ')
$$;

-- =============================================================================================
-- The item views with the Sintegra columns the fiscal documents do not derive:
--   REGISTRO_88_GRF    1 for an incoming line whose note's category is flagged for the GRF lines
--   REGISTRO_88ST      1 for an incoming line of record 88 that may be a cattle purchase (the record
--                      follows the purchase order to tell)
--   OPERACAO_CATEGORIA the sales-order category's operation (B, V: cash-register sales)
--   NOTA_COMPLEMENTO   1 for a complementary note
CREATE OR REPLACE VIEW norda_fis.v_nota_saida_icms AS
SELECT v.*, v.valor_combate_pobreza_total AS vlr_combate_pobreza_tot,
       0 AS registro_88_grf, 0 AS registro_88st, cp.operacao AS operacao_categoria,
       CASE WHEN v.finalidade = 2 THEN 1 ELSE 0 END AS nota_complemento
  FROM norda_fis.v_nota_item_icms v
  LEFT JOIN norda_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = v.sequencial_categoria_pedido
 WHERE v.tipo_documento = 1;

CREATE OR REPLACE VIEW norda_fis.v_nota_entrada_icms AS
SELECT v.*,
       coalesce(ce.registro_88_grf, 0) AS registro_88_grf, v.registro_88 AS registro_88st,
       CAST(NULL AS char(1)) AS operacao_categoria,
       CASE WHEN v.finalidade = 2 THEN 1 ELSE 0 END AS nota_complemento
  FROM norda_fis.v_nota_item_icms v
  LEFT JOIN norda_mat.categoria_nota_entrada ce ON ce.sequencial_categoria_entrada = v.sequencial_categoria_entrada
 WHERE v.tipo_documento = 0;
