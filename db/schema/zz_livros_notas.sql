-- The host's books of incoming and outgoing notes beside the fiscal documents: the entry of an
-- incoming note and the exit of an outgoing one, their tax rows, the order categories, the returns
-- to suppliers, the rural properties notes come from or go to and the point-of-sale sales. The state
-- declarations read them (DIME, DMA, Sintegra). Every object is created only where it is missing, so
-- the declarations that need the same ones may each name them.

-- Whether the books print the taxes of producers' notes (origem FE), per company; 1 when the company
-- has no row.
CREATE TABLE IF NOT EXISTS norda_pec.parametros (
    codigo_empresa integer PRIMARY KEY REFERENCES norda_fis.empresa
);
ALTER TABLE norda_pec.parametros ADD COLUMN IF NOT EXISTS imprime_imposto_livros numeric(1) NOT NULL DEFAULT 1;

-- The accountant of a company's fiscal year and the days it runs from and to.
ALTER TABLE norda_fis.configuracao_exercicio
    ADD COLUMN IF NOT EXISTS data_inicio   timestamp(0),
    ADD COLUMN IF NOT EXISTS data_final    timestamp(0),
    ADD COLUMN IF NOT EXISTS contador_nome varchar(100),
    ADD COLUMN IF NOT EXISTS contador_cpf  varchar(14);

-- Rural properties of the cooperative's members, with their state.
CREATE TABLE IF NOT EXISTS norda_coop.propriedade_rural (
    id_propriedade_rural numeric(10) PRIMARY KEY,
    nome                 varchar(100),
    uf                   char(2) REFERENCES norda_mat.estado
);

-- Customers: an entity the company sells to.
CREATE TABLE IF NOT EXISTS norda_fin.cliente (
    codigo_cliente numeric(10) PRIMARY KEY REFERENCES norda_ven.entidade (codigo_entidade)
);

-- Order categories of outgoing notes: livro_fiscal 1 books the note, registro_54 1 lists its items
-- (Sintegra record 54, DIME quadro 11), tipo_registro_54 I items, C complementary note.
CREATE TABLE IF NOT EXISTS norda_ven.categoria_pedido (
    sequencial_categoria_pedido numeric(10) PRIMARY KEY,
    descricao                   varchar(100)
);
ALTER TABLE norda_ven.categoria_pedido
    ADD COLUMN IF NOT EXISTS livro_fiscal     numeric(1) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS registro_54      numeric(1) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS tipo_registro_54 char(1) NOT NULL DEFAULT 'I';

-- Incoming-note categories: livro_fiscal 1 books the note, isenta_valor_contabil 1 leaves it out of
-- the books' totals.
ALTER TABLE norda_mat.categoria_nota_entrada
    ADD COLUMN IF NOT EXISTS livro_fiscal          numeric(1) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS isenta_valor_contabil numeric(1) NOT NULL DEFAULT 0;

-- The entry of an incoming note in the host's books: the day it was booked, its situation (C
-- cancelled and R refused are out of the books) and the rural property a cattle supplier's note
-- comes from.
CREATE TABLE IF NOT EXISTS norda_mat.nota_entrada (
    sequencial_nota_entrada numeric(10) PRIMARY KEY REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE
);
ALTER TABLE norda_mat.nota_entrada
    ADD COLUMN IF NOT EXISTS id_propriedade_rural numeric(10) REFERENCES norda_pec.propriedade_rural,
    ADD COLUMN IF NOT EXISTS data_livro           timestamp(0),
    ADD COLUMN IF NOT EXISTS situacao             char(1) NOT NULL DEFAULT 'N';

-- The tax rows of an incoming note: kind of tax (1 ICMS, 2 IPI, 11 the presumed-credit base) and
-- kind of taxation (1 taxed, 4 substitution, 5 other), base and tax credited.
CREATE SEQUENCE IF NOT EXISTS norda_mat.sq_tributacao_entrada;
CREATE TABLE IF NOT EXISTS norda_mat.tributacao_entrada (
    id_tributacao_entrada   numeric(10) PRIMARY KEY DEFAULT nextval('norda_mat.sq_tributacao_entrada'),
    sequencial_nota_entrada numeric(10) NOT NULL REFERENCES norda_mat.nota_entrada ON DELETE CASCADE
);
ALTER TABLE norda_mat.tributacao_entrada
    ADD COLUMN IF NOT EXISTS codigo_tipo_imposto    numeric(2) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS codigo_tipo_tributacao numeric(2) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS base_calculo           numeric(15, 2),
    ADD COLUMN IF NOT EXISTS imposto_creditado      numeric(15, 2);
CREATE INDEX IF NOT EXISTS tributacao_entrada_nota ON norda_mat.tributacao_entrada (sequencial_nota_entrada);

-- The exit of an outgoing note in the host's books: its situation (C cancelled and R refused are
-- out of the books) and the member's rural property the goods went to.
CREATE TABLE IF NOT EXISTS norda_mat.nota_saida (
    id_nota_fiscal numeric(10) PRIMARY KEY REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE
);
ALTER TABLE norda_mat.nota_saida
    ADD COLUMN IF NOT EXISTS sequencial_nota_saida numeric(10) GENERATED ALWAYS AS (id_nota_fiscal) STORED,
    ADD COLUMN IF NOT EXISTS situacao              char(1) NOT NULL DEFAULT 'N',
    ADD COLUMN IF NOT EXISTS id_propriedade_rural  numeric(10) REFERENCES norda_coop.propriedade_rural;

-- The tax rows of an outgoing note, as those of an incoming one, with the tax debited.
CREATE SEQUENCE IF NOT EXISTS norda_fis.sq_tributacao_saida;
CREATE TABLE IF NOT EXISTS norda_fis.tributacao_saida (
    id_tributacao_saida   numeric(10) PRIMARY KEY DEFAULT nextval('norda_fis.sq_tributacao_saida'),
    sequencial_nota_saida numeric(10) NOT NULL REFERENCES norda_mat.nota_saida ON DELETE CASCADE
);
ALTER TABLE norda_fis.tributacao_saida
    ADD COLUMN IF NOT EXISTS codigo_tipo_imposto    numeric(2) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS codigo_tipo_tributacao numeric(2) NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS base_calculo           numeric(15, 2),
    ADD COLUMN IF NOT EXISTS imposto_debitado       numeric(15, 2);
CREATE INDEX IF NOT EXISTS tributacao_saida_nota ON norda_fis.tributacao_saida (sequencial_nota_saida);

-- A sale's goods sold by unit (tipo_unidade_medida U) are counted in quantidade, the others weighed.
ALTER TABLE norda_ven.item_saida_produto
    ADD COLUMN IF NOT EXISTS tipo_unidade_medida char(1),
    ADD COLUMN IF NOT EXISTS peso                numeric(15, 3);

-- Returns of goods to suppliers: the outgoing note of a return, the incoming notes it gives back
-- and the returned items of each.
CREATE TABLE IF NOT EXISTS norda_mat.nota_devolucao (
    id_nota_devolucao     numeric(10) PRIMARY KEY,
    sequencial_nota_saida numeric(10) NOT NULL REFERENCES norda_mat.nota_saida ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS norda_mat.entrada_nota_devolucao (
    id_entrada_nota_devolucao numeric(10) PRIMARY KEY,
    id_nota_devolucao         numeric(10) NOT NULL REFERENCES norda_mat.nota_devolucao ON DELETE CASCADE,
    sequencial_nota_entrada   numeric(10) REFERENCES norda_mat.nota_entrada
);
CREATE TABLE IF NOT EXISTS norda_mat.item_nota_devolucao (
    id_item_nota_devolucao    numeric(10) PRIMARY KEY,
    id_entrada_nota_devolucao numeric(10) NOT NULL REFERENCES norda_mat.entrada_nota_devolucao ON DELETE CASCADE,
    codigo_material           numeric(10) REFERENCES norda_mat.material,
    quantidade                numeric(15, 4) NOT NULL DEFAULT 0,
    valor_unitario            numeric(17, 6) NOT NULL DEFAULT 0,
    valor_ipi_nfe             numeric(15, 2),
    base_calculo_icms         numeric(15, 2),
    aliquota_icms_nfe         numeric(5, 2),
    valor_icms_nfe            numeric(15, 2),
    base_calculo_icms_st      numeric(15, 2)
);

-- Point-of-sale sales, the member's rural property they went to, and the notes issued for them.
CREATE TABLE IF NOT EXISTS norda_fin.venda_pdv (
    id_venda_pdv         numeric(10) PRIMARY KEY,
    id_propriedade_rural numeric(10) REFERENCES norda_coop.propriedade_rural
);
CREATE TABLE IF NOT EXISTS norda_fin.venda_pdv_nota (
    id_venda_pdv   numeric(10) NOT NULL REFERENCES norda_fin.venda_pdv ON DELETE CASCADE,
    id_nota_fiscal numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    PRIMARY KEY (id_venda_pdv, id_nota_fiscal)
);

-- The substitution assessment's totals and balances.
ALTER TABLE norda_fis.apuracao_icms_st
    ADD COLUMN IF NOT EXISTS valor_saida                   numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_credor_periodo_anterior numeric(15, 2),
    ADD COLUMN IF NOT EXISTS imposto_recolher              numeric(15, 2),
    ADD COLUMN IF NOT EXISTS saldo_credor_transportar      numeric(15, 2);
