-- The assessment books: the text of the maker's label in their page footers, and the sub-item an
-- IPI adjustment code prints with in the books' lines.
ALTER TABLE norda.config_norda
    ADD COLUMN IF NOT EXISTS texto_fabricante_relatorio varchar(100);
ALTER TABLE norda_fis.historico_ipi
    ADD COLUMN IF NOT EXISTS codigo_subitem varchar(20);
