-- What blocks G (the CIAP credits of the month) and H (the physical inventory) of the EFD ICMS/IPI
-- file read, and the stored inventory the clerk edits. Loaded after the participants' file, whose
-- fixed-asset tables it reads.

-- ---------------------------------------------------------------------------------------------
-- Block G

-- The sub-operation of a note ("exp" an export: its whole value counts as taxed for the CIAP
-- share of outgoing operations).
ALTER TABLE norda_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS sub_operacao varchar(5);

-- ---------------------------------------------------------------------------------------------
-- Block H: stock by warehouse, its valuation and the stored inventory

-- Families of materials: imprime_inventario 1 puts their stock in the inventory.
CREATE TABLE norda_mat.familia (
    codigo_familia     numeric(10) PRIMARY KEY,
    descricao          varchar(60) NOT NULL,
    imprime_inventario numeric(1) NOT NULL DEFAULT 1
);

-- A material's kind (P made into products, M bought material, S service), whether it is applied
-- directly (never stocked) and its market cost, the materials' fallback value.
ALTER TABLE norda_mat.material
    ADD COLUMN IF NOT EXISTS tipo_material    char(1),
    ADD COLUMN IF NOT EXISTS aplicacao_direta numeric(1) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS custo_mercado    numeric(17, 6);

-- Warehouses of a company; terceiros is the EFD's IND_PROP of what is kept there (0 own stock in
-- the company's hands, 1 own stock held by the related entity, 2 the entity's stock held by the
-- company).
CREATE TABLE norda_mat.almoxarifado (
    codigo_almoxarifado numeric(10) PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    codigo_empresa      integer NOT NULL REFERENCES norda_fis.empresa,
    terceiros           numeric(1) CHECK (terceiros IN (0, 1, 2)),
    id_entidade         numeric(10) REFERENCES norda_ven.entidade (codigo_entidade)
);

-- The materials a warehouse keeps.
CREATE TABLE norda_mat.estoque (
    codigo_almoxarifado numeric(10) NOT NULL REFERENCES norda_mat.almoxarifado,
    codigo_material     numeric(10) NOT NULL REFERENCES norda_mat.material,
    PRIMARY KEY (codigo_almoxarifado, codigo_material)
);

-- Stand-in of the host's stock ledger: the quantity a warehouse held of a material from a day on.
CREATE TABLE norda_mat.saldo_almoxarifado (
    codigo_almoxarifado numeric(10) NOT NULL REFERENCES norda_mat.almoxarifado,
    codigo_material     numeric(10) NOT NULL REFERENCES norda_mat.material,
    data                timestamp(0) NOT NULL,
    quantidade          numeric(15, 4) NOT NULL,
    PRIMARY KEY (codigo_almoxarifado, codigo_material, data)
);
CREATE FUNCTION norda_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric, p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('norda_mat.estoque_atual_almoxarifado');
    RETURN coalesce((SELECT s.quantidade FROM norda_mat.saldo_almoxarifado s
                      WHERE s.codigo_material = p_material AND s.codigo_almoxarifado = p_almoxarifado
                        AND s.data <= p_data
                      ORDER BY s.data DESC LIMIT 1), 0);
END;
$$;

-- Stand-ins of the host's costs: a material's weighted average cost in a company, and a product's
-- production cost, each from a day on.
CREATE TABLE norda_mat.custo_medio_material (
    codigo_material numeric(10) NOT NULL REFERENCES norda_mat.material,
    codigo_empresa  integer NOT NULL REFERENCES norda_fis.empresa,
    data            timestamp(0) NOT NULL,
    custo           numeric(17, 6) NOT NULL,
    PRIMARY KEY (codigo_material, codigo_empresa, data)
);
CREATE FUNCTION norda_mat.custo_medio(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('norda_mat.custo_medio');
    RETURN (SELECT c.custo FROM norda_mat.custo_medio_material c
             WHERE c.codigo_material = p_material AND c.codigo_empresa = p_empresa AND c.data <= p_data
             ORDER BY c.data DESC LIMIT 1);
END;
$$;

CREATE TABLE norda_pcp.custo_produto (
    codigo_produto      varchar(20) NOT NULL REFERENCES norda_ven.produto,
    data                timestamp(0) NOT NULL,
    custo               numeric(17, 6) NOT NULL,
    PRIMARY KEY (codigo_produto, data)
);
CREATE SCHEMA IF NOT EXISTS pkg_custo_produto;
-- The warehouse is part of the host's call; the stand-in's cost does not depend on it.
CREATE FUNCTION pkg_custo_produto.custo_produto(p_produto varchar, p_data timestamp, p_almoxarifado numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_custo_produto.custo_produto');
    RETURN (SELECT c.custo FROM norda_pcp.custo_produto c
             WHERE c.codigo_produto = p_produto AND c.data <= p_data
             ORDER BY c.data DESC LIMIT 1);
END;
$$;

-- The unit value of a material's latest purchase on or before a day.
CREATE FUNCTION norda_mat.f_valor_ultima_entrada(p_material numeric, p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('norda_mat.f_valor_ultima_entrada');
    RETURN (SELECT i.valor_unitario
              FROM norda_mat.item_entrada i
              JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
              LEFT JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto
             WHERE coalesce(i.codigo_material, p.codigo_material) = p_material
               AND coalesce(n.data_saida_entrada, n.data_emissao) <= p_data
             ORDER BY coalesce(n.data_saida_entrada, n.data_emissao) DESC, i.id_item_nota DESC LIMIT 1);
END;
$$;

-- Price tables; a cancelled one (cancelado 1) is not offered. preco_tabela (the prices by day)
-- is keyed by sequencial_tabela_preco.
CREATE TABLE norda_ven.tabela_preco (
    sequencial_tabela_preco numeric(10) PRIMARY KEY,
    numero_tabela           numeric(10) NOT NULL UNIQUE,
    descricao               varchar(60) NOT NULL,
    cancelado               numeric(1) NOT NULL DEFAULT 0
);

-- The stored inventory of a company (its code as text), period and base date: one row per item
-- ("M" and the material code for a material without product) and warehouse of another party.
CREATE SEQUENCE norda_fis.sq_inventario_efd;
CREATE TABLE norda_fis.inventario_efd (
    id_inventario_efd   numeric(12) PRIMARY KEY,
    empresa             varchar(10) NOT NULL,
    data_inicial        timestamp(0) NOT NULL,
    data_final          timestamp(0) NOT NULL,
    data_base           timestamp(0) NOT NULL,
    cod_item            varchar(60),
    descricao           varchar(250),
    unid                varchar(6),
    qtd                 numeric(15, 3),
    vl_unit             numeric(17, 6),
    vl_item             numeric(17, 6),  -- the grid keeps quantity times value as it is
    ind_prop            numeric(1),
    cod_part            varchar(20),
    codigo_almoxarifado varchar(20)
);
CREATE INDEX inventario_efd_periodo ON norda_fis.inventario_efd (empresa, data_inicial, data_final, data_base);

-- Lets a test make one item's insert fail (norda.falhar = 'inventario_efd:<item>').
CREATE FUNCTION norda_fis.inventario_efd_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM norda.falha_simulada('inventario_efd:' || coalesce(NEW.cod_item, ''));
    RETURN NEW;
END;
$$;
CREATE TRIGGER inventario_efd_falha BEFORE INSERT ON norda_fis.inventario_efd
    FOR EACH ROW EXECUTE FUNCTION norda_fis.inventario_efd_falha();

-- Ledger accounts the clerk may still choose (the inventory's account lookup offers active ones).
ALTER TABLE norda_fis.conta_contabil ADD COLUMN IF NOT EXISTS ativa numeric(1) NOT NULL DEFAULT 1;

-- Species of cattle and the material each is received as: a line of cattle bought names its species
-- (id_especie), not an item.
CREATE TABLE norda_pec.especie (
    id_especie                  numeric(10) PRIMARY KEY,
    descricao                   varchar(60) NOT NULL,
    codigo_material_recebimento numeric(10) REFERENCES norda_mat.material
);
ALTER TABLE norda_nfe.item_nota ADD COLUMN IF NOT EXISTS id_especie numeric(10);
