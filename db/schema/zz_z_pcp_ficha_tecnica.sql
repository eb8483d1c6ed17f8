-- A product's technical sheet as record 0210 of the EFD (2016 to 2021) and the substitutes of
-- block K read it: the product names its sheet; each item of a sheet is a component material with
-- its quantity and the unit it is measured in, or (id_ficha_tecnica_componente) another sheet whose
-- items count in its place. An item of tipo 'G' is no component.
CREATE TABLE norda_pcp.ficha_tecnica (
    id_ficha_tecnica numeric(10) PRIMARY KEY,
    descricao        varchar(100)
);

ALTER TABLE norda_ven.produto
    ADD COLUMN IF NOT EXISTS id_ficha_tecnica numeric(10) REFERENCES norda_pcp.ficha_tecnica,
    ADD COLUMN IF NOT EXISTS peso_liquido     numeric(15, 4);

-- An item lists the product whose inputs it gives (codigo_produto_ficha) or the sheet it is on
-- (id_ficha_tecnica), and its input as a product (codigo_produto) or a material (codigo_material).
ALTER TABLE norda_pcp.ficha_tecnica_item
    ALTER COLUMN codigo_produto_ficha DROP NOT NULL,
    ALTER COLUMN codigo_produto DROP NOT NULL,
    ADD COLUMN IF NOT EXISTS id_ficha_tecnica            numeric(10) REFERENCES norda_pcp.ficha_tecnica,
    ADD COLUMN IF NOT EXISTS codigo_material             numeric(10) REFERENCES norda_mat.material,
    ADD COLUMN IF NOT EXISTS quantidade                  numeric(15, 6),
    ADD COLUMN IF NOT EXISTS unidade_medida              varchar(6) REFERENCES norda_mat.unidade_medida,
    ADD COLUMN IF NOT EXISTS tipo                        char(1),
    ADD COLUMN IF NOT EXISTS id_ficha_tecnica_componente numeric(10) REFERENCES norda_pcp.ficha_tecnica;
CREATE INDEX ficha_tecnica_item_ficha ON norda_pcp.ficha_tecnica_item (id_ficha_tecnica);

-- The materials registered as substitutes of a sheet's item.
CREATE TABLE norda_pcp.ficha_tecnica_item_sub (
    id_ficha_tecnica_item numeric(10) NOT NULL REFERENCES norda_pcp.ficha_tecnica_item ON DELETE CASCADE,
    codigo_material       numeric(10) NOT NULL REFERENCES norda_mat.material,
    PRIMARY KEY (id_ficha_tecnica_item, codigo_material)
);
