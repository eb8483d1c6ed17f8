-- Block K of the EFD (production and stock control).

-- The stock balance of a material in a warehouse of a company at a day: the host's set-returning
-- function, over the warehouses' stock ledger (one row, PESO the weight held, QUANTIDADE the count,
-- the weight where the ledger keeps no count).
ALTER TABLE norda_mat.saldo_almoxarifado ADD COLUMN IF NOT EXISTS quantidade_unidades numeric(15, 4);
CREATE SCHEMA IF NOT EXISTS pkg_saldo_estoque;
CREATE OR REPLACE FUNCTION pkg_saldo_estoque.ppl_saldo_estoque_atual(p_codigo_empresa integer,
                                                                      p_codigo_almoxarifado numeric,
                                                                      p_codigo_material numeric, p_data timestamp)
RETURNS TABLE (codigo_empresa integer, codigo_almoxarifado numeric, codigo_material numeric, peso numeric,
               quantidade numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_saldo_estoque.ppl_saldo_estoque_atual');
    RETURN QUERY
        SELECT p_codigo_empresa, p_codigo_almoxarifado, p_codigo_material, coalesce(s.quantidade, 0),
               coalesce(s.quantidade_unidades, s.quantidade, 0)
          FROM (SELECT 1) u
          LEFT JOIN LATERAL (SELECT a.quantidade, a.quantidade_unidades FROM norda_mat.saldo_almoxarifado a
                              WHERE a.codigo_material = p_codigo_material AND a.codigo_almoxarifado = p_codigo_almoxarifado
                                AND a.data <= p_data
                              ORDER BY a.data DESC LIMIT 1) s ON true;
END;
$$;

-- Production of the plant, as block K reads it.

-- Families of products with the cost order block K's document codes start with, and the product
-- groups: the family their carcasses cost to, and whether their yield is assessed on production
-- ('P' or empty). A group's raw materials are the products deboned into it.
CREATE TABLE norda_pcp.familia (
    codigo_familia numeric(10) PRIMARY KEY,
    descricao      varchar(60) NOT NULL,
    ordem_custo    numeric(10)
);
CREATE TABLE norda_pcp.grupo_produto (
    codigo_grupo        numeric(10) PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    codigo_familia      numeric(10) REFERENCES norda_pcp.familia,
    apuracao_rendimento char(1)
);
CREATE TABLE norda_pcp.grupo_materia_prima (
    codigo_grupo   numeric(10) NOT NULL REFERENCES norda_pcp.grupo_produto,
    codigo_produto varchar(20) NOT NULL REFERENCES norda_ven.produto,
    PRIMARY KEY (codigo_grupo, codigo_produto)
);
-- movimentacao_producao 'M': the product's production is entered by hand, not by lots.
ALTER TABLE norda_ven.produto
    ADD COLUMN IF NOT EXISTS codigo_grupo          numeric(10) REFERENCES norda_pcp.grupo_produto,
    ADD COLUMN IF NOT EXISTS movimentacao_producao char(1);

-- A line's process ('B' processing by a third party) and company.
ALTER TABLE norda_pcp.linha_producao
    ADD COLUMN IF NOT EXISTS tipo_processo  char(1),
    ADD COLUMN IF NOT EXISTS codigo_empresa integer;

-- An order's operation ('P' production, 'R' reprocessing, 'C' reclassification), origin ('M' the
-- plant's own, 'B' a processor's), joint production (1), family, its end and, for a
-- reclassification, the product reclassified.
ALTER TABLE norda_pcp.tabela_pcp
    ADD COLUMN IF NOT EXISTS data_encerramento  timestamp(0),
    ADD COLUMN IF NOT EXISTS operacao           char(1),
    ADD COLUMN IF NOT EXISTS origem             char(1),
    ADD COLUMN IF NOT EXISTS producao_conjunta  numeric(1),
    ADD COLUMN IF NOT EXISTS codigo_familia     numeric(10) REFERENCES norda_pcp.familia,
    ADD COLUMN IF NOT EXISTS codigo_produto     varchar(20) REFERENCES norda_ven.produto;
CREATE VIEW norda_pcp.ordem_producao AS
    SELECT t.id_tabela_pcp, t.codigo_produto, t.operacao FROM norda_pcp.tabela_pcp t;

-- The products an order makes, and how much of each.
CREATE TABLE norda_pcp.item_tabela_pcp (
    id_item_tabela_pcp   numeric(10) PRIMARY KEY,
    id_tabela_pcp        numeric(10) NOT NULL REFERENCES norda_pcp.tabela_pcp,
    codigo_produto       varchar(20) NOT NULL REFERENCES norda_ven.produto,
    quantidade_produzida numeric(15, 4) NOT NULL DEFAULT 0
);

-- Lot parameters: origin ('M' normal production, 'P' a leftover), whether the lot counts in the
-- yield, and whether it is what was left over from a production.
CREATE TABLE norda_pcp.parametro_lote (
    id_parametro_lote numeric(10) PRIMARY KEY,
    origem            char(1),
    rendimento        numeric(1),
    sobra_producao    numeric(1)
);

-- Closed product transformations: one product made into another.
CREATE TABLE norda_pcp.transformacao_produto (
    id_transformacao_produto numeric(10) PRIMARY KEY,
    produto_origem           varchar(20) NOT NULL REFERENCES norda_ven.produto,
    produto_destino          varchar(20) NOT NULL REFERENCES norda_ven.produto,
    data_fechamento          timestamp(0)
);

-- Lots entering stock: produced ('PRD'), reprocessed ('REP'), of an order or a transformation.
CREATE TABLE norda_pcp.lote_entrada (
    id_lote_entrada          numeric(12) PRIMARY KEY,
    id_tabela_pcp            numeric(10) REFERENCES norda_pcp.tabela_pcp,
    id_item_tabela_pcp       numeric(10) REFERENCES norda_pcp.item_tabela_pcp,
    id_transformacao_produto numeric(10) REFERENCES norda_pcp.transformacao_produto,
    codigo_produto           varchar(20) NOT NULL REFERENCES norda_ven.produto,
    codigo_almoxarifado      numeric(10) REFERENCES norda_mat.almoxarifado,
    id_parametro_lote        numeric(10) REFERENCES norda_pcp.parametro_lote,
    especie_movimento        varchar(3),
    data_producao            timestamp(0) NOT NULL,
    data_cancelamento        timestamp(0),
    peso                     numeric(15, 4) NOT NULL DEFAULT 0,
    quantidade               numeric(15, 4) NOT NULL DEFAULT 0
);

-- Weighings of products into an order that are not lots of it (offal yield).
CREATE TABLE norda_pcp.pesagem_produto (
    id_pesagem_produto numeric(12) PRIMARY KEY,
    id_tabela_pcp      numeric(10) NOT NULL REFERENCES norda_pcp.tabela_pcp,
    codigo_produto     varchar(20) NOT NULL REFERENCES norda_ven.produto,
    id_parametro_lote  numeric(10) REFERENCES norda_pcp.parametro_lote,
    data_pesagem       timestamp(0) NOT NULL,
    peso               numeric(15, 4) NOT NULL DEFAULT 0
);

-- The product stock ledger: manual production entries ('E') of an order item.
CREATE TABLE norda_ven.conta_corrente_produto (
    sequencial_conta_corrente numeric(12) PRIMARY KEY,
    codigo_produto            varchar(20) NOT NULL REFERENCES norda_ven.produto,
    codigo_almoxarifado       numeric(10) REFERENCES norda_mat.almoxarifado,
    id_item_tabela_pcp        numeric(10) REFERENCES norda_pcp.item_tabela_pcp,
    operacao                  char(1) NOT NULL DEFAULT 'E',
    data_saldo                timestamp(0) NOT NULL,
    quantidade                numeric(15, 4) NOT NULL DEFAULT 0,
    quantidade2               numeric(15, 4) NOT NULL DEFAULT 0
);
CREATE VIEW norda_mat.v_conta_corrente_estoque AS
    SELECT c.sequencial_conta_corrente, c.codigo_produto, c.codigo_almoxarifado, a.codigo_empresa, i.id_tabela_pcp,
           c.operacao, c.data_saldo, c.quantidade, c.quantidade2
      FROM norda_ven.conta_corrente_produto c
      JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado
      LEFT JOIN norda_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = c.id_item_tabela_pcp;

-- Slaughter: the product a species' carcass is, the lots of a cattle purchase slaughtered on the
-- purchase's line, the carcass weighings (two sides) and the quarters hung from them, each a lot.
ALTER TABLE norda_pec.especie ADD COLUMN IF NOT EXISTS codigo_produto varchar(20) REFERENCES norda_ven.produto;
ALTER TABLE norda_pec.ordem_compra_gado
    ADD COLUMN IF NOT EXISTS id_linha_producao numeric(10) REFERENCES norda_pcp.linha_producao;
CREATE TABLE norda_pec.lote_abate (
    id_lote_abate         numeric(10) PRIMARY KEY,
    id_ordem_compra_gado  numeric(10) NOT NULL REFERENCES norda_pec.ordem_compra_gado,
    data_abate            timestamp(0) NOT NULL,
    data_encerramento     timestamp(0),
    usuario_encerramento  varchar(30)
);
CREATE TABLE norda_pec.carcaca_pesagem (
    id_carcaca_pesagem numeric(12) PRIMARY KEY,
    id_lote_abate      numeric(10) NOT NULL REFERENCES norda_pec.lote_abate,
    id_especie         numeric(10) NOT NULL REFERENCES norda_pec.especie,
    peso1              numeric(15, 4) NOT NULL DEFAULT 0,
    peso2              numeric(15, 4) NOT NULL DEFAULT 0
);
CREATE TABLE norda_pcp.quarteio (
    id_quarteio        numeric(12) PRIMARY KEY,
    id_carcaca_pesagem numeric(12) NOT NULL REFERENCES norda_pec.carcaca_pesagem,
    id_lote_entrada    numeric(12) NOT NULL REFERENCES norda_pcp.lote_entrada
);

-- Deboning weighings: a product weighed on an order's deboning; a weighing of a leftover lot is
-- what was left of a production.
CREATE TABLE norda_pec.pesagem_desossa (
    id_pesagem_desossa numeric(12) PRIMARY KEY,
    id_tabela_pcp      numeric(10) NOT NULL REFERENCES norda_pcp.tabela_pcp,
    id_lote_entrada    numeric(12) REFERENCES norda_pcp.lote_entrada,
    codigo_produto     varchar(20) NOT NULL REFERENCES norda_ven.produto,
    codigo_almoxarifado numeric(10) REFERENCES norda_mat.almoxarifado,
    data_movimento     timestamp(0) NOT NULL,
    peso               numeric(15, 4) NOT NULL DEFAULT 0,
    quantidade         numeric(15, 4) NOT NULL DEFAULT 0
);

-- Material requisitions of an order's product, served from a warehouse.
CREATE TABLE norda_mat.requisicao (
    id_requisicao       numeric(10) PRIMARY KEY,
    id_tabela_pcp       numeric(10) REFERENCES norda_pcp.tabela_pcp,
    codigo_produto      varchar(20) REFERENCES norda_ven.produto,
    codigo_almoxarifado numeric(10) NOT NULL REFERENCES norda_mat.almoxarifado,
    data_atendimento    timestamp(0)
);
CREATE TABLE norda_mat.item_requisicao (
    id_item_requisicao  numeric(12) PRIMARY KEY,
    id_requisicao       numeric(10) NOT NULL REFERENCES norda_mat.requisicao,
    codigo_material     numeric(10) NOT NULL REFERENCES norda_mat.material,
    quantidade_retirada numeric(15, 4) NOT NULL DEFAULT 0
);

-- Technical sheets: the inputs of a product.
CREATE TABLE norda_pcp.ficha_tecnica_item (
    id_ficha_tecnica_item numeric(10) PRIMARY KEY,
    codigo_produto_ficha  varchar(20) NOT NULL REFERENCES norda_ven.produto,
    codigo_produto        varchar(20) NOT NULL REFERENCES norda_ven.produto
);

-- The incoming notes a processor returned an order's goods on ('A' the goods processed).
CREATE TABLE norda_pcp.tabela_pcp_ret_beneficiamento (
    id_tabela_pcp  numeric(10) NOT NULL REFERENCES norda_pcp.tabela_pcp,
    id_nota_fiscal numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    tipo_retorno   char(1),
    PRIMARY KEY (id_tabela_pcp, id_nota_fiscal)
);

-- The materials' stock ledger: entries ('E') and exits ('S') of a warehouse; a price adjustment of
-- a slaughter lot's cattle moves one material into another.
CREATE TABLE norda_mat.conta_corrente_estoque (
    sequencial_estoque  numeric(12) PRIMARY KEY,
    codigo_material     numeric(10) NOT NULL REFERENCES norda_mat.material,
    codigo_almoxarifado numeric(10) NOT NULL REFERENCES norda_mat.almoxarifado,
    tipo                char(1) NOT NULL CHECK (tipo IN ('E', 'S')),
    data_saldo          timestamp(0) NOT NULL,
    quantidade          numeric(15, 4) NOT NULL DEFAULT 0,
    id_acerto           numeric(10),
    id_lote_abate_preco numeric(10)
);

-- An incoming note's item booked as another product (its composition), with its ledger entry.
CREATE TABLE norda_mat.item_entrada_composto (
    id_item_entrada_composto numeric(12) PRIMARY KEY,
    id_item_nota             numeric(12) NOT NULL,
    codigo_produto           varchar(20) NOT NULL REFERENCES norda_ven.produto,
    sequencial_estoque       numeric(12) NOT NULL REFERENCES norda_mat.conta_corrente_estoque
);

-- Sales order items shipped from lots of another product than the one their stock entered as.
CREATE TABLE IF NOT EXISTS norda_ven.item_pedido (
    id_item_pedido numeric(12) PRIMARY KEY
);
ALTER TABLE norda_ven.item_pedido
    ADD COLUMN IF NOT EXISTS seq_conta_corrente_entrada numeric(12) REFERENCES norda_ven.conta_corrente_produto;
CREATE TABLE norda_ven.item_pedido_lote (
    id_item_pedido_lote numeric(12) PRIMARY KEY,
    id_item_pedido      numeric(12) NOT NULL REFERENCES norda_ven.item_pedido,
    codigo_produto      varchar(20) NOT NULL REFERENCES norda_ven.produto,
    peso                numeric(15, 4) NOT NULL DEFAULT 0
);
