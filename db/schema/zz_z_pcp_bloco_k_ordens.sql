-- Block K of the 2015 EFD: the production orders the block-K package reports, the rows its
-- procedure leaves for the consumption sources, and what those sources read besides.

-- A requisition's creation, the day its inputs count as consumed.
ALTER TABLE norda_mat.requisicao ADD COLUMN IF NOT EXISTS data_criacao timestamp(0);

-- The movement type of a product's stock entry, and the one whose entries give a product group's
-- yield when it is assessed on movements (apuracao_rendimento 'M').
ALTER TABLE norda_ven.conta_corrente_produto ADD COLUMN IF NOT EXISTS codigo_tipo_movimentacao numeric(10);
ALTER TABLE norda_pcp.grupo_produto ADD COLUMN IF NOT EXISTS codigo_tipo_movimentacao numeric(10);
CREATE OR REPLACE VIEW norda_mat.v_conta_corrente_estoque AS
    SELECT c.sequencial_conta_corrente, c.codigo_produto, c.codigo_almoxarifado, a.codigo_empresa, i.id_tabela_pcp,
           c.operacao, c.data_saldo, c.quantidade, c.quantidade2, c.codigo_tipo_movimentacao
      FROM norda_ven.conta_corrente_produto c
      JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado
      LEFT JOIN norda_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = c.id_item_tabela_pcp;

-- The production orders the package reports, one per production table: the order number and its
-- kind ('P' the plant's own production, 'M' offal by yield).
CREATE TABLE norda_fis.ordem_bloco_k (
    id_tabela_pcp numeric(10) PRIMARY KEY REFERENCES norda_pcp.tabela_pcp ON DELETE CASCADE,
    numero_op     varchar(40) NOT NULL,
    tipo          char(1) NOT NULL CHECK (tipo IN ('P', 'M'))
);

-- What the package's procedure left for a period: a production table with the order number and
-- the product block K writes it under.
CREATE TABLE norda_fis.bloco_k230 (
    id_tabela_pcp  numeric(10) NOT NULL REFERENCES norda_pcp.tabela_pcp ON DELETE CASCADE,
    numero_op      varchar(40) NOT NULL,
    codigo_produto varchar(20) NOT NULL REFERENCES norda_ven.produto ON DELETE CASCADE,
    PRIMARY KEY (id_tabela_pcp, numero_op, codigo_produto)
);

CREATE SCHEMA IF NOT EXISTS pkg_bloco_k;

-- The orders of the company's lines with lots produced in the period, each with the products of
-- those lots.
CREATE OR REPLACE FUNCTION pkg_bloco_k.ordens_do_periodo(p_data_inicial timestamp, p_data_final timestamp,
                                                         p_codigo_empresa numeric)
RETURNS TABLE (id_tabela_pcp numeric, numero_op varchar, codigo_produto varchar)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT o.id_tabela_pcp, o.numero_op, l.codigo_produto
      FROM norda_fis.ordem_bloco_k o
      JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = o.id_tabela_pcp
      JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao
      JOIN norda_pcp.lote_entrada l ON l.id_tabela_pcp = t.id_tabela_pcp
     WHERE ln.codigo_empresa = p_codigo_empresa AND l.especie_movimento = 'PRD'
       AND l.data_producao >= date_trunc('day', p_data_inicial)
       AND l.data_producao < date_trunc('day', p_data_final) + interval '1 day'
$$;

-- Leaves the period's orders (ordens_do_periodo) for block K's consumption sources: the rows of
-- the same tables are replaced, so a second call leaves what one call left.
CREATE OR REPLACE FUNCTION pkg_bloco_k.grava_tabela_pcp(p_data_inicial timestamp, p_data_final timestamp,
                                                        p_codigo_empresa numeric, p_id_apuracao_icms numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_bloco_k.grava_tabela_pcp');
    -- The tables this call writes, then their rows.
    DELETE FROM norda_fis.bloco_k230 b
     WHERE b.id_tabela_pcp IN (SELECT o.id_tabela_pcp FROM pkg_bloco_k.ordens_do_periodo(p_data_inicial, p_data_final,
                                                                                        p_codigo_empresa) o);
    INSERT INTO norda_fis.bloco_k230 (id_tabela_pcp, numero_op, codigo_produto)
        SELECT o.id_tabela_pcp, o.numero_op, o.codigo_produto
          FROM pkg_bloco_k.ordens_do_periodo(p_data_inicial, p_data_final, p_codigo_empresa) o;
END;
$$;

-- The production of the period of the orders of one kind that the procedure left: per table and
-- product, the lots produced in the period; the order's start and its end (none while it is open
-- or when it ends after the period).
CREATE OR REPLACE FUNCTION pkg_bloco_k.producao(p_data_inicial timestamp, p_data_final timestamp,
                                                p_codigo_empresa numeric, p_tipo char)
RETURNS TABLE (reg varchar, dt_ini_op timestamp, dt_fin_op timestamp, nro_op varchar, cod_item varchar,
               qtde numeric, codigo_produto varchar)
LANGUAGE sql STABLE AS $$
    SELECT CAST('K230' AS varchar), date_trunc('day', min(t.data_programacao)),
           CASE WHEN max(t.data_encerramento) < date_trunc('day', p_data_final) + interval '1 day'
                THEN date_trunc('day', max(t.data_encerramento)) END,
           b.numero_op, b.codigo_produto, sum(l.peso), b.codigo_produto
      FROM norda_fis.bloco_k230 b
      JOIN norda_fis.ordem_bloco_k o ON o.id_tabela_pcp = b.id_tabela_pcp AND o.numero_op = b.numero_op
      JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = b.id_tabela_pcp
      JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao
      JOIN norda_pcp.lote_entrada l ON l.id_tabela_pcp = t.id_tabela_pcp AND l.codigo_produto = b.codigo_produto
     WHERE o.tipo = p_tipo AND ln.codigo_empresa = p_codigo_empresa AND l.especie_movimento = 'PRD'
       AND l.data_producao >= date_trunc('day', p_data_inicial)
       AND l.data_producao < date_trunc('day', p_data_final) + interval '1 day'
     GROUP BY b.id_tabela_pcp, b.numero_op, b.codigo_produto
$$;

CREATE OR REPLACE FUNCTION pkg_bloco_k.ppl_k230(p_data_inicial timestamp, p_data_final timestamp,
                                                p_codigo_empresa numeric)
RETURNS TABLE (reg varchar, dt_ini_op timestamp, dt_fin_op timestamp, nro_op varchar, cod_item varchar,
               qtde numeric, codigo_produto varchar)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_bloco_k.ppl_k230');
    RETURN QUERY SELECT * FROM pkg_bloco_k.producao(p_data_inicial, p_data_final, p_codigo_empresa, 'P');
END;
$$;

CREATE OR REPLACE FUNCTION pkg_bloco_k.ppl_k230_miudos(p_data_inicial timestamp, p_data_final timestamp,
                                                       p_codigo_empresa numeric)
RETURNS TABLE (reg varchar, dt_ini_op timestamp, dt_fin_op timestamp, nro_op varchar, cod_item varchar,
               qtde numeric, codigo_produto varchar)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_bloco_k.ppl_k230_miudos');
    RETURN QUERY SELECT * FROM pkg_bloco_k.producao(p_data_inicial, p_data_final, p_codigo_empresa, 'M');
END;
$$;
