-- What block E of the EFD reads beyond the assessment's own tables: the FEEF obligation table and
-- revenue code of a company's fiscal books (FUNDERSUL and DIFAL have theirs), each obligation
-- table a row of norda_fis.tabela_obrigacao_icms.
ALTER TABLE norda_fis.parametro_livros
    ADD COLUMN IF NOT EXISTS id_tabela_obrigacao_feef numeric(10) REFERENCES norda_fis.tabela_obrigacao_icms,
    ADD COLUMN IF NOT EXISTS codigo_receita_feef      varchar(10);
