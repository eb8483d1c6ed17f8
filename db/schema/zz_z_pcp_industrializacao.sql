-- Processing by a third party as the 2016 EFD reads it: the outgoing notes that sent an order's
-- goods to the processor, the raw materials a family's processing consumes and the yield of a
-- product made from them, in percent (the compound yield, else the standard one when that is 0).
CREATE TABLE norda_pcp.tabela_pcp_rem_beneficiamento (
    id_tabela_pcp  numeric(10) NOT NULL REFERENCES norda_pcp.tabela_pcp,
    id_nota_fiscal numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    PRIMARY KEY (id_tabela_pcp, id_nota_fiscal)
);

CREATE TABLE norda_pcp.familia_materia_prima (
    codigo_familia  numeric(10) NOT NULL REFERENCES norda_pcp.familia,
    codigo_material numeric(10) NOT NULL REFERENCES norda_mat.material,
    PRIMARY KEY (codigo_familia, codigo_material)
);

ALTER TABLE norda_ven.produto
    ADD COLUMN IF NOT EXISTS rendimento_padrao   numeric(9, 4) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS rendimento_composto numeric(9, 4) NOT NULL DEFAULT 0;
