-- What the EFD file of 2011 reads beyond the later layouts: it takes its notes from the note table
-- itself, each record gated by a switch of the note's category, and several companies at once.
-- Loaded after the incoming-note categories' list view, which lists only the category's own columns.

-- The record switches of a category, one per record of the 2011 file that tests one: 1 puts the
-- category's notes into that record (where the record also asks for livro_fiscal 1). Both the
-- incoming-note and the sales-order categories carry the whole set; a new category feeds none.
DO $$
DECLARE
    t text;
    r text;
BEGIN
    FOREACH t IN ARRAY ARRAY['norda_mat.categoria_nota_entrada', 'norda_ven.categoria_pedido'] LOOP
        FOREACH r IN ARRAY ARRAY['0015', '0150', '0190', '0200', '0220', '0400', '0450',
                                 'c100', 'c110', 'c113', 'c114', 'c115', 'c120', 'c130', 'c140', 'c141',
                                 'c160', 'c170', 'c172', 'c190', 'c300', 'c310', 'c320', 'c321', 'c350',
                                 'c370', 'c390', 'c400', 'c500', 'c510', 'c590',
                                 'd100', 'd110', 'd120', 'd130', 'd160', 'd162', 'd190', 'd500', 'd510',
                                 'd590', '1105', '1400'] LOOP
            EXECUTE format('ALTER TABLE %s ADD COLUMN IF NOT EXISTS %I numeric(1) NOT NULL DEFAULT 0'
                           ' CHECK (%I IN (0, 1))', t, 'efd_registro' || r, 'efd_registro' || r);
        END LOOP;
    END LOOP;
END;
$$;

-- A sales-order category's document model (the model its notes are booked under) and whether its
-- notes complement an earlier one, as the incoming-note categories have them.
ALTER TABLE norda_ven.categoria_pedido
    ADD COLUMN IF NOT EXISTS id_modelo_documento_efd numeric(4) REFERENCES norda_fis.modelo_documento_efd,
    ADD COLUMN IF NOT EXISTS nota_complemento        numeric(1) NOT NULL DEFAULT 0;

-- The accounting office of a fiscal year beyond its address: its CNPJ, the complement of its
-- address and its fax.
ALTER TABLE norda_fis.configuracao_exercicio
    ADD COLUMN IF NOT EXISTS cnpj_escritorio_contabil  varchar(20),
    ADD COLUMN IF NOT EXISTS compl_escritorio_contabil varchar(60),
    ADD COLUMN IF NOT EXISTS fax_escritorio_contabil   varchar(20);

-- The tax rows of the stock notes: the CFOP and the rate each row was taxed under (a note without
-- item lines is split by them).
ALTER TABLE norda_mat.tributacao_entrada
    ADD COLUMN IF NOT EXISTS codigo_natureza_operacao numeric REFERENCES norda_mat.natureza_operacao,
    ADD COLUMN IF NOT EXISTS aliquota                 numeric(5, 2);
ALTER TABLE norda_fis.tributacao_saida
    ADD COLUMN IF NOT EXISTS codigo_natureza_operacao numeric REFERENCES norda_mat.natureza_operacao,
    ADD COLUMN IF NOT EXISTS aliquota                 numeric(5, 2);
