-- What block C of the EFD ICMS/IPI file reads beyond the notes and their items: the terminals of
-- the point of sale with their Z reductions and coupons, the delivery place of a sales order, the
-- titles of a note, cattle settlements and the item classification of utility bills. Loads after
-- every other schema file: it extends tables several of them make.

-- Terminals: their EFD model, printer model and serial, terminal code and SAT equipment.
ALTER TABLE norda_fin.pdv
    ADD COLUMN IF NOT EXISTS sequencial_pdv               numeric(10) GENERATED ALWAYS AS (id_pdv) STORED,
    ADD COLUMN IF NOT EXISTS id_modelo_documento_efd      numeric(4) REFERENCES norda_fis.modelo_documento_efd,
    ADD COLUMN IF NOT EXISTS modelo_ecf                   varchar(40),
    ADD COLUMN IF NOT EXISTS numero_serie                 varchar(40),
    ADD COLUMN IF NOT EXISTS codigo_pdv                   varchar(10),
    ADD COLUMN IF NOT EXISTS sat_numero_serie_equipamento varchar(20);

-- A sales order and the city its goods are delivered to (empty: no delivery place).
CREATE TABLE IF NOT EXISTS norda_ven.pedido (
    id_pedido         numeric(10) PRIMARY KEY,
    id_entidade       numeric(10) REFERENCES norda_ven.entidade (codigo_entidade),
    id_cidade_entrega numeric(10) REFERENCES norda_fin.cidade
);
-- An outgoing note's terminal and coupon (C114), its sales order (C115) and, for a note typed by
-- hand at a terminal, the NFC-e or CF-e it stands for (C113, C116).
ALTER TABLE norda_mat.nota_saida
    ADD COLUMN IF NOT EXISTS sequencial_pdv         numeric(10) REFERENCES norda_fin.pdv (id_pdv),
    ADD COLUMN IF NOT EXISTS numero_cupom           varchar(10),
    ADD COLUMN IF NOT EXISTS data_cupom             timestamp(0),
    ADD COLUMN IF NOT EXISTS id_pedido              numeric(10) REFERENCES norda_ven.pedido,
    ADD COLUMN IF NOT EXISTS digitada               numeric(1) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_nota_fiscal_referenciada numeric(10) REFERENCES norda_nfe.nota_fiscal;

-- The coupon a CF-e was sold through, with its terminal (C800, C860, C890).
CREATE TABLE IF NOT EXISTS norda_pdv.cupom (
    id_cupom       numeric(10) PRIMARY KEY,
    id_nota_fiscal numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    sequencial_pdv numeric(10) NOT NULL REFERENCES norda_fin.pdv (id_pdv)
);
CREATE INDEX IF NOT EXISTS cupom_nota ON norda_pdv.cupom (id_nota_fiscal);

-- The Z reductions of a terminal: counters, grand total and gross revenue of the day, and their
-- totalizers (C405, C420).
CREATE TABLE IF NOT EXISTS norda_fis.tipo_totalizador_ecf (
    id_tipo_totalizador_ecf numeric(10) PRIMARY KEY,
    codigo                  varchar(7) NOT NULL,
    descricao               varchar(100) NOT NULL,
    possui_carga_tributaria numeric(1) NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS norda_fis.reducao_z (
    id_reducao_z   numeric(10) PRIMARY KEY,
    codigo_empresa integer NOT NULL REFERENCES norda_fis.empresa,
    sequencial_pdv numeric(10) NOT NULL REFERENCES norda_fin.pdv (id_pdv),
    data           timestamp(0) NOT NULL,
    cro            numeric(3),
    crz            numeric(6),
    numero_coo     numeric(9) NOT NULL,
    grande_total   numeric(17, 2),
    venda_bruta    numeric(15, 2)
);
CREATE TABLE IF NOT EXISTS norda_fis.reducao_z_item (
    id_reducao_z_item       numeric(10) PRIMARY KEY,
    id_reducao_z            numeric(10) NOT NULL REFERENCES norda_fis.reducao_z ON DELETE CASCADE,
    id_tipo_totalizador_ecf numeric(10) NOT NULL REFERENCES norda_fis.tipo_totalizador_ecf,
    valor_acumulado         numeric(15, 2) NOT NULL DEFAULT 0
);

-- The classification of an item of a utility bill (C510), given to a material.
CREATE TABLE IF NOT EXISTS norda_fis.classificacao_item_nfe (
    id_classificacao_item_nfe numeric(10) PRIMARY KEY,
    codigo                    varchar(4) NOT NULL,
    descricao                 varchar(100)
);
ALTER TABLE norda_mat.material
    ADD COLUMN IF NOT EXISTS id_classificacao_item_nfe numeric(10) REFERENCES norda_fis.classificacao_item_nfe;

-- Titles of a note (C140, C141). A title (numero_titulo) has one row per instalment. Receivable
-- titles are tied to outgoing notes; payable ones to incoming notes through their due dates, and a
-- supplier's advance makes the due date's own value count.
CREATE TABLE IF NOT EXISTS norda_fin.titulo_receber (
    id_titulo_receber         numeric(10) PRIMARY KEY,
    numero_titulo             numeric(10) NOT NULL,
    sequencial_especie_titulo numeric(10) REFERENCES norda_fin.especie_titulo,
    data_vencimento           timestamp(0) NOT NULL,
    valor                     numeric(15, 2) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_fin.relacionamento_titulo_receber (
    id_titulo_receber numeric(10) NOT NULL REFERENCES norda_fin.titulo_receber ON DELETE CASCADE,
    id_nota_fiscal    numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    PRIMARY KEY (id_titulo_receber, id_nota_fiscal)
);
CREATE TABLE IF NOT EXISTS norda_fin.titulo_pagar (
    id_titulo_pagar           numeric(10) PRIMARY KEY,
    numero_titulo             numeric(10) NOT NULL,
    sequencial_especie_titulo numeric(10) REFERENCES norda_fin.especie_titulo,
    data_vencimento           timestamp(0) NOT NULL,
    valor                     numeric(15, 2) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_mat.vencimentos_nota (
    id_vencimento_nota numeric(10) PRIMARY KEY,
    id_nota_fiscal     numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    id_titulo_pagar    numeric(10) NOT NULL REFERENCES norda_fin.titulo_pagar ON DELETE CASCADE,
    data_vencimento    timestamp(0) NOT NULL,
    valor              numeric(15, 2) NOT NULL
);
CREATE TABLE IF NOT EXISTS norda_fin.adiantamento_fornecedor (
    id_adiantamento_fornecedor numeric(10) PRIMARY KEY,
    id_titulo_pagar            numeric(10) NOT NULL REFERENCES norda_fin.titulo_pagar ON DELETE CASCADE
);

-- Cattle settlements: the notes of a settlement (J the purchase, C a complement with its
-- category), the settlement's order and the producer's notes of that order (C113).
CREATE TABLE IF NOT EXISTS norda_pec.acerto (
    id_acerto            numeric(10) PRIMARY KEY,
    id_ordem_compra_gado numeric(10) REFERENCES norda_pec.ordem_compra_gado
);
CREATE TABLE IF NOT EXISTS norda_pec.acerto_nota_fiscal (
    id_acerto                  numeric(10) NOT NULL REFERENCES norda_pec.acerto ON DELETE CASCADE,
    id_nota_fiscal             numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    tipo                       char(1) NOT NULL CHECK (tipo IN ('J', 'C')),
    id_categoria_complemento   numeric(10),
    PRIMARY KEY (id_acerto, id_nota_fiscal)
);
ALTER TABLE norda_pec.nota_fiscal_produtor
    ADD COLUMN IF NOT EXISTS modelo        numeric(2),
    ADD COLUMN IF NOT EXISTS serie         varchar(5),
    ADD COLUMN IF NOT EXISTS data_emissao  timestamp(0),
    ADD COLUMN IF NOT EXISTS cpf_cnpj      varchar(20),
    ADD COLUMN IF NOT EXISTS cfop          numeric REFERENCES norda_mat.natureza_operacao,
    ADD COLUMN IF NOT EXISTS chave_acesso  varchar(44);

-- The documents an incoming note refers to: an outgoing note or another incoming note of the
-- company (C113 of layout 3.1.2; the note then has a C110 and a 0450 of its own).
CREATE TABLE IF NOT EXISTS norda_mat.nota_entrada_documentos (
    id_nota_entrada_documentos integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_nota_fiscal             numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    nota_saida_relacionada     numeric(10) REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    nota_entrada_relacionada   numeric(10) REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    CHECK (nota_saida_relacionada IS NOT NULL OR nota_entrada_relacionada IS NOT NULL)
);
CREATE INDEX IF NOT EXISTS nota_entrada_documentos_nota ON norda_mat.nota_entrada_documentos (id_nota_fiscal);
