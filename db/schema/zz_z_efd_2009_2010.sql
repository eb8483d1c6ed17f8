-- What the EFD files of 2009 and 2010 read beyond the 2011 file (zz_z_efd_v203.sql): the note's
-- text for the tax authority, the record switches of the records only those years write, and the
-- reduction rate and guideline price of an item line, from which those files compute the reduced
-- base themselves.

-- The text the issuer addressed to the tax authority (the NF-e's infAdFisco), beside the
-- complementary text for the recipient (observacoes). The files of 2009 and 2010 declare it in
-- 0450 and C110 and point to it from C500 and D500.
ALTER TABLE norda_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS informacoes_adicionais_fisco varchar(2000);

-- The switches of 0460 (the observations of the books) and C176 (the last entry of goods under
-- substitution), which the 2011 file no longer writes: 1 puts the category's notes into that
-- record; a new category feeds neither.
DO $$
DECLARE
    t text;
    r text;
BEGIN
    FOREACH t IN ARRAY ARRAY['norda_mat.categoria_nota_entrada', 'norda_ven.categoria_pedido'] LOOP
        FOREACH r IN ARRAY ARRAY['0460', 'c176'] LOOP
            EXECUTE format('ALTER TABLE %s ADD COLUMN IF NOT EXISTS %I numeric(1) NOT NULL DEFAULT 0'
                           ' CHECK (%I IN (0, 1))', t, 'efd_registro' || r, 'efd_registro' || r);
        END LOOP;
    END LOOP;
END;
$$;

-- An item line's base reduction rate (percent of the operation the base leaves out; none counts as
-- 0) and the unit price of the tax authority's guideline list the base was taken from (0 or none
-- when the line was not taxed by the list). The later files read the reduction amount itself
-- (valor_reducao_base_calculo); the older ones compute it from these.
ALTER TABLE norda_nfe.item_nota
    ADD COLUMN IF NOT EXISTS aliquota_reducao     numeric(5, 2) CHECK (aliquota_reducao BETWEEN 0 AND 100),
    ADD COLUMN IF NOT EXISTS valor_unitario_pauta numeric(17, 6) CHECK (valor_unitario_pauta >= 0);

-- The company a sales order was taken for: the files of 2009 list the exports (1100) of the orders
-- of their companies.
ALTER TABLE norda_ven.ordem_venda ADD COLUMN IF NOT EXISTS codigo_empresa integer;
