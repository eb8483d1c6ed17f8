-- entrak: the lists each incoming-invoice category keeps beside its own row (the code conversions of
-- the XML import, the EFD adjustments by state, the states allowed for interstate transport, the
-- freight natures and the users allowed to use it), and the code tables they name.
--
-- Every list's key to its category is checked at commit: a category's delete removes its lists in
-- the same transaction, and a list forgotten there fails the commit instead of being left behind.

-- ICMS, IPI and PIS/COFINS tax situations (CST).
CREATE TABLE IF NOT EXISTS norda_fis.situacao_tributaria (
    codigo_situacao_tributaria varchar(3) PRIMARY KEY,
    descricao                  varchar(200) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_fis.situacao_tributaria_ipi (
    codigo_situacao_ipi varchar(2) PRIMARY KEY,
    descricao           varchar(200) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_fis.situacao_tributaria_pis_cofins (
    codigo_situacao_pis_cofins numeric(3) PRIMARY KEY,
    descricao                  varchar(200) NOT NULL
);
-- The bases of PIS/COFINS credit (the nature of the credit's base, EFD PIS/COFINS).
CREATE TABLE IF NOT EXISTS norda_fis.base_credito_pis_cofins (
    codigo_credito numeric(2) PRIMARY KEY,
    descricao      varchar(200) NOT NULL
);

-- The codes of the law (ICMS of national and imported goods, IPI, PIS/COFINS, credit bases).
INSERT INTO norda_fis.situacao_tributaria (codigo_situacao_tributaria, descricao)
SELECT o.codigo || t.codigo, o.descricao || ' - ' || t.descricao
  FROM (VALUES ('0', 'NACIONAL'), ('1', 'ESTRANGEIRA - IMPORTACAO DIRETA'),
               ('2', 'ESTRANGEIRA - ADQUIRIDA NO MERCADO INTERNO')) o (codigo, descricao),
       (VALUES ('00', 'TRIBUTADA INTEGRALMENTE'), ('10', 'TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA'),
               ('20', 'COM REDUCAO DE BASE DE CALCULO'),
               ('30', 'ISENTA OU NAO TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA'),
               ('40', 'ISENTA'), ('41', 'NAO TRIBUTADA'), ('50', 'SUSPENSAO'), ('51', 'DIFERIMENTO'),
               ('60', 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA'),
               ('70', 'COM REDUCAO DE BASE DE CALCULO E COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA'),
               ('90', 'OUTRAS')) t (codigo, descricao)
ON CONFLICT DO NOTHING;
INSERT INTO norda_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao) VALUES
    ('00', 'ENTRADA COM RECUPERACAO DE CREDITO'), ('01', 'ENTRADA TRIBUTADA COM ALIQUOTA ZERO'),
    ('02', 'ENTRADA ISENTA'), ('03', 'ENTRADA NAO-TRIBUTADA'), ('04', 'ENTRADA IMUNE'),
    ('05', 'ENTRADA COM SUSPENSAO'), ('49', 'OUTRAS ENTRADAS'), ('50', 'SAIDA TRIBUTADA'),
    ('51', 'SAIDA TRIBUTADA COM ALIQUOTA ZERO'), ('52', 'SAIDA ISENTA'), ('53', 'SAIDA NAO-TRIBUTADA'),
    ('54', 'SAIDA IMUNE'), ('55', 'SAIDA COM SUSPENSAO'), ('99', 'OUTRAS SAIDAS')
ON CONFLICT DO NOTHING;
INSERT INTO norda_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao) VALUES
    (1, 'OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA'), (2, 'OPERACAO TRIBUTAVEL COM ALIQUOTA DIFERENCIADA'),
    (3, 'OPERACAO TRIBUTAVEL COM ALIQUOTA POR UNIDADE DE MEDIDA DE PRODUTO'),
    (4, 'OPERACAO TRIBUTAVEL MONOFASICA - REVENDA A ALIQUOTA ZERO'),
    (5, 'OPERACAO TRIBUTAVEL POR SUBSTITUICAO TRIBUTARIA'), (6, 'OPERACAO TRIBUTAVEL A ALIQUOTA ZERO'),
    (7, 'OPERACAO ISENTA DA CONTRIBUICAO'), (8, 'OPERACAO SEM INCIDENCIA DA CONTRIBUICAO'),
    (9, 'OPERACAO COM SUSPENSAO DA CONTRIBUICAO'), (49, 'OUTRAS OPERACOES DE SAIDA'),
    (50, 'OPERACAO COM DIREITO A CREDITO - VINCULADA EXCLUSIVAMENTE A RECEITA TRIBUTADA NO MERCADO INTERNO'),
    (51, 'OPERACAO COM DIREITO A CREDITO - VINCULADA EXCLUSIVAMENTE A RECEITA NAO TRIBUTADA NO MERCADO INTERNO'),
    (52, 'OPERACAO COM DIREITO A CREDITO - VINCULADA EXCLUSIVAMENTE A RECEITA DE EXPORTACAO'),
    (53, 'OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS TRIBUTADAS E NAO-TRIBUTADAS NO MERCADO INTERNO'),
    (54, 'OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS TRIBUTADAS NO MERCADO INTERNO E DE EXPORTACAO'),
    (55, 'OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS NAO-TRIBUTADAS NO MERCADO INTERNO E DE EXPORTACAO'),
    (56, 'OPERACAO COM DIREITO A CREDITO - VINCULADA A RECEITAS TRIBUTADAS E NAO-TRIBUTADAS NO MERCADO INTERNO E DE EXPORTACAO'),
    (70, 'OPERACAO DE AQUISICAO SEM DIREITO A CREDITO'), (71, 'OPERACAO DE AQUISICAO COM ISENCAO'),
    (72, 'OPERACAO DE AQUISICAO COM SUSPENSAO'), (73, 'OPERACAO DE AQUISICAO A ALIQUOTA ZERO'),
    (74, 'OPERACAO DE AQUISICAO SEM INCIDENCIA DA CONTRIBUICAO'),
    (75, 'OPERACAO DE AQUISICAO POR SUBSTITUICAO TRIBUTARIA'), (98, 'OUTRAS OPERACOES DE ENTRADA'),
    (99, 'OUTRAS OPERACOES')
ON CONFLICT DO NOTHING;
INSERT INTO norda_fis.base_credito_pis_cofins (codigo_credito, descricao) VALUES
    (1, 'AQUISICAO DE BENS PARA REVENDA'), (2, 'AQUISICAO DE BENS UTILIZADOS COMO INSUMO'),
    (3, 'AQUISICAO DE SERVICOS UTILIZADOS COMO INSUMO'), (4, 'ENERGIA ELETRICA E TERMICA, INCLUSIVE SOB A FORMA DE VAPOR'),
    (5, 'ALUGUEIS DE PREDIOS'), (6, 'ALUGUEIS DE MAQUINAS E EQUIPAMENTOS'),
    (7, 'ARMAZENAGEM DE MERCADORIA E FRETE NA OPERACAO DE VENDA'),
    (8, 'CONTRAPRESTACOES DE ARRENDAMENTO MERCANTIL'),
    (9, 'MAQUINAS, EQUIPAMENTOS E OUTROS BENS INCORPORADOS AO ATIVO IMOBILIZADO (DEPRECIACAO)'),
    (10, 'MAQUINAS, EQUIPAMENTOS E OUTROS BENS INCORPORADOS AO ATIVO IMOBILIZADO (AQUISICAO)'),
    (11, 'AMORTIZACAO E DEPRECIACAO DE EDIFICACOES E BENFEITORIAS EM IMOVEIS'),
    (12, 'DEVOLUCAO DE VENDAS SUJEITAS A INCIDENCIA NAO-CUMULATIVA'), (13, 'OUTRAS OPERACOES COM DIREITO A CREDITO'),
    (14, 'ATIVIDADE DE TRANSPORTE DE CARGAS - SUBCONTRATACAO'),
    (15, 'ATIVIDADE IMOBILIARIA - CUSTO INCORRIDO DE UNIDADE IMOBILIARIA'),
    (16, 'ATIVIDADE IMOBILIARIA - CUSTO ORCADO DE UNIDADE NAO CONCLUIDA'),
    (17, 'ATIVIDADE DE PRESTACAO DE SERVICOS DE LIMPEZA, CONSERVACAO E MANUTENCAO - VALE-TRANSPORTE, VALE-REFEICAO OU VALE-ALIMENTACAO, FARDAMENTO OU UNIFORME'),
    (18, 'ESTOQUE DE ABERTURA DE BENS')
ON CONFLICT DO NOTHING;

-- The purposes an adjustment of a category serves.
CREATE OR REPLACE VIEW norda_mat.v_finalidade (codigo_finalidade, descricao_finalidade) AS
VALUES ('CP'::varchar(2), 'CRÉDITO PRESUMIDO'::varchar(60)),
       ('D', 'DEVOLUÇÃO'),
       ('EE', 'NOTA DE ENERGIA ELÉTRICA'),
       ('FI', 'FUNDEINFRA');

-- The code conversions of the XML import: code DE as the supplier's document carries it becomes
-- code PARA for the buyer.
CREATE TABLE IF NOT EXISTS norda_mat.depara_natureza_operacao (
    id_depara_natureza_operacao   numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada  numeric(10) NOT NULL,
    codigo_natureza_operacao_de   numeric(4) NOT NULL,
    codigo_natureza_operacao_para numeric(4) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_mat.depara_situacao_tributaria (
    id_depara_st                 numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada numeric(10) NOT NULL,
    codigo_st_de                 varchar(3) NOT NULL,
    codigo_st_para               varchar(3) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_mat.depara_situacao_tributaria_ipi (
    id_depara_st_ipi             numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada numeric(10) NOT NULL,
    codigo_situacao_ipi_de       varchar(2) NOT NULL,
    codigo_situacao_ipi_para     varchar(2) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_mat.depara_st_pis_cofins (
    id_depara_st_pis_cofins      numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada numeric(10) NOT NULL,
    codigo_st_pis_cofins_de      varchar(3) NOT NULL,
    codigo_st_pis_cofins_para    varchar(3) NOT NULL
);

-- EFD adjustment codes by state and purpose.
CREATE TABLE IF NOT EXISTS norda_mat.categoria_ajustes_efd (
    id_categoria_ajustes_efd     numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada numeric(10) NOT NULL,
    finalidade                   varchar(2),
    uf                           char(2),
    codigo_ajuste                varchar(10),
    id_historico_icms            numeric(10),
    codigo_ajuste_apuracao       varchar(10)
);

-- The states from which the category may take interstate transport services; once per category.
CREATE TABLE IF NOT EXISTS norda_mat.categoria_excecao_uf_cfop (
    id_categoria_excecao_uf_cfop numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada numeric(10) NOT NULL,
    uf                           char(2) NOT NULL,
    UNIQUE (sequencial_categoria_entrada, uf)
);

-- The freight natures of a transport category (PIS/COFINS credit).
CREATE TABLE IF NOT EXISTS norda_mat.categoria_entrada_nat_frete (
    id_categoria_entrada_nat_frete numeric(10) PRIMARY KEY,
    sequencial_categoria_entrada   numeric(10) NOT NULL,
    codigo_credito                 numeric(2),
    codigo_situacao_pis_cofins     varchar(3),
    natureza_frete                 numeric(1)
);

-- The database users allowed to use the category (when it says so).
CREATE TABLE IF NOT EXISTS norda_mat.categoria_entrada_usuario (
    id_categoria_entrada_usuario numeric(10) PRIMARY KEY,
    usuario                      varchar(128) NOT NULL,
    sequencial_categoria_entrada numeric(10) NOT NULL
);

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['depara_natureza_operacao', 'depara_situacao_tributaria',
                             'depara_situacao_tributaria_ipi', 'depara_st_pis_cofins', 'categoria_ajustes_efd',
                             'categoria_excecao_uf_cfop', 'categoria_entrada_nat_frete',
                             'categoria_entrada_usuario'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_constraint
                        WHERE conrelid = ('norda_mat.' || t)::regclass AND conname = t || '_categoria_fk') THEN
            EXECUTE format('ALTER TABLE norda_mat.%I ADD CONSTRAINT %I FOREIGN KEY (sequencial_categoria_entrada)'
                           ' REFERENCES norda_mat.categoria_nota_entrada DEFERRABLE INITIALLY DEFERRED',
                           t, t || '_categoria_fk');
        END IF;
        EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON norda_mat.%I (sequencial_categoria_entrada)',
                       t || '_categoria_ix', t);
    END LOOP;
END;
$$;

SELECT norda.cria_sequencia('norda_mat.sq_depara_natureza_operacao');
SELECT norda.cria_sequencia('norda_mat.sq_depara_situacao_tributaria');
SELECT norda.cria_sequencia('norda_mat.sq_depara_st_ipi');
SELECT norda.cria_sequencia('norda_mat.sq_depara_st_pis_cofins');
SELECT norda.cria_sequencia('norda_mat.sq_categoria_ajustes_efd');
SELECT norda.cria_sequencia('norda_mat.sq_categoria_excecao_uf_cfop');
SELECT norda.cria_sequencia('norda_mat.sq_categoria_entrada_nat_frete');
SELECT norda.cria_sequencia('norda_mat.sq_categoria_entrada_usuario');

-- The database users of the product: the login roles granted the product's role directly, named
-- upper case as the session reports its user. Read from the role catalogue's public view, which
-- holds no password.
CREATE OR REPLACE VIEW norda.v_usuario_banco (name, codigo) AS
SELECT upper(r.rolname::text), r.oid::bigint
  FROM pg_catalog.pg_auth_members m
  JOIN pg_catalog.pg_roles p ON p.oid = m.roleid AND p.rolname = 'norda_user'
  JOIN pg_catalog.pg_roles r ON r.oid = m.member
 WHERE r.rolcanlogin;
