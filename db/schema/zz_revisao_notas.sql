-- What the invoice review of the workbench reads besides the item views (the terminals and their
-- Z reductions are block C's): the ledger account of an incoming item, the fixed-asset columns of
-- an incoming line and their categories.

ALTER TABLE norda_fis.conta_contabil ADD COLUMN IF NOT EXISTS classificacao varchar(40);

-- Categories of fixed assets as the incoming lines name them.
CREATE TABLE IF NOT EXISTS norda_fis.categoria (
    id_categoria numeric(10) PRIMARY KEY,
    descricao    varchar(100) NOT NULL
);
ALTER TABLE norda_mat.item_entrada
    ADD COLUMN IF NOT EXISTS codigo_bem_inicial varchar(20),
    ADD COLUMN IF NOT EXISTS id_categoria_bem   numeric(10) REFERENCES norda_fis.categoria;

-- The ledger account of an incoming line of a note: the account whose classification the line
-- names, as "classification - description"; null when the line names none.
CREATE OR REPLACE FUNCTION norda_fis.conta_contabil_item(p_sequencial_nota numeric, p_codigo_material numeric)
RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT max(c.classificacao || ' - ' || coalesce(c.descricao, ''))
      FROM norda_mat.item_entrada i
      JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
      JOIN norda_fis.conta_contabil c ON c.classificacao = i.cod_cta_item
     WHERE i.id_nota_fiscal = p_sequencial_nota
       AND i.codigo_material IS NOT DISTINCT FROM p_codigo_material
$$;
