-- What the GIA declaration reads beyond the assessment and the fiscal documents. Loaded after the
-- fiscal documents, whose tables some of these point to.

-- The company as the GIA header and the MT document give it.
ALTER TABLE norda_fis.empresa
    ADD COLUMN IF NOT EXISTS versao_front_end         varchar(10),  -- version of the state's GIA program
    ADD COLUMN IF NOT EXISTS cep                      varchar(10),
    ADD COLUMN IF NOT EXISTS fone                     varchar(20),
    ADD COLUMN IF NOT EXISTS cnae                     varchar(12),
    ADD COLUMN IF NOT EXISTS tipo_contribuinte        varchar(2),   -- MT: kind of taxpayer
    ADD COLUMN IF NOT EXISTS escrita_contabil_regular char(1),      -- MT: S or N
    ADD COLUMN IF NOT EXISTS data_jucemat             timestamp(0), -- MT: registration at the trade board
    ADD COLUMN IF NOT EXISTS data_sefaz               timestamp(0), -- MT: registration at the tax office
    ADD COLUMN IF NOT EXISTS contador_crc             varchar(20);  -- the accountant's CRC

-- Adjustment codes the DIEF declares (1) are not the GIA's.
ALTER TABLE norda_fis.historico_icms ADD COLUMN IF NOT EXISTS dief numeric(1) DEFAULT 0;

-- The reimbursement details of an assessment item (GIA records 25 to 28): tipo_tabela Q25 to Q28;
-- ie and nota_fiscal name the supplier's note (Q25 to Q27), codigo_autorizacao the authorisation (Q28).
CREATE SEQUENCE norda_fis.sq_ressarcimento;
CREATE TABLE norda_fis.ressarcimento (
    id_ressarcimento      numeric(10) PRIMARY KEY DEFAULT nextval('norda_fis.sq_ressarcimento'),
    id_apuracao_icms_item numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms_item,
    tipo_tabela           varchar(3) NOT NULL CHECK (tipo_tabela IN ('Q25', 'Q26', 'Q27', 'Q28')),
    ie                    varchar(20),
    nota_fiscal           numeric(10),
    codigo_autorizacao    varchar(20),
    valor                 numeric(15, 2)
);
CREATE INDEX ressarcimento_item ON norda_fis.ressarcimento (id_apuracao_icms_item);


-- The Suframa municipality of a participant (GIA record 18).
ALTER TABLE norda_ven.entidade ADD COLUMN IF NOT EXISTS codigo_domicilio_tributario numeric(5);

-- The family a material belongs to, and how the MT stock block classes each family of a company:
-- PR raw material, ME goods, PA finished products, PE products in the making, MC consumables,
-- BA fixed assets.
ALTER TABLE norda_mat.material ADD COLUMN IF NOT EXISTS codigo_familia numeric(10);
CREATE TABLE norda_fis.classificacao_material_gia (
    codigo_empresa integer NOT NULL REFERENCES norda_fis.empresa,
    codigo_familia numeric(10) NOT NULL,
    tipo           char(2) NOT NULL CHECK (tipo IN ('PR', 'ME', 'PA', 'PE', 'MC', 'BA')),
    PRIMARY KEY (codigo_empresa, codigo_familia)
);

-- A branch of an associated company (coligada 1) has no head company for the MT settings.
ALTER TABLE norda_fis.filial ADD COLUMN IF NOT EXISTS coligada numeric(1) NOT NULL DEFAULT 0;

-- The fiscal-year settings of a head company; the MT document needs them.
CREATE TABLE norda_fis.configuracao_exercicio (
    codigo_empresa integer NOT NULL REFERENCES norda_fis.empresa,
    exercicio      numeric(4) NOT NULL,
    PRIMARY KEY (codigo_empresa, exercicio)
);

-- Electronic transport documents the company issued, by the outgoing note they were booked as.
CREATE TABLE norda_fis.cte (
    id_cte                numeric(10) PRIMARY KEY,
    sequencial_nota_saida numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal
);

-- Freight of cattle and carcasses: the transport note it was billed on (when there is one), the
-- bill's own number and the city the load was collected in.
CREATE TABLE norda_pec.frete_ctrc (
    id_frete_ctrc               numeric(10) PRIMARY KEY,
    sequencial_nota_saida_frete numeric(10) REFERENCES norda_nfe.nota_fiscal,
    numero_ctrc                 numeric(10),
    id_cidade_coleta            numeric(10) REFERENCES norda_fin.cidade,
    data_emissao                timestamp(0),
    valor_frete                 numeric(15, 2)
);

-- Rural properties of the cattle suppliers and the suppliers' kind of person.
CREATE TABLE norda_pec.propriedade_rural (
    id_propriedade_rural numeric(10) PRIMARY KEY,
    nome                 varchar(100),
    cep                  varchar(8)
);
CREATE TABLE norda_pec.pecuarista (
    id_entidade numeric(10) PRIMARY KEY REFERENCES norda_ven.entidade (codigo_entidade),
    tipo_pessoa char(1)
);

-- The export chain of GIA record 31: an order billed on an outgoing note, its containers (with
-- their items' orders) on an invoice, and the export registrations of each.
CREATE TABLE norda_fin.indice (
    codigo_indice numeric(5) PRIMARY KEY,
    descricao     varchar(60)
);
CREATE TABLE norda_ven.ordem_venda (
    id_ordem_venda numeric(10) PRIMARY KEY,
    codigo_moeda   numeric(5),
    id_nota_fiscal numeric(10) REFERENCES norda_nfe.nota_fiscal,
    situacao       char(1)
);
CREATE TABLE norda_ven.invoice (
    id_invoice                 numeric(10) PRIMARY KEY,
    codigo_empresa_faturamento integer,
    numero_re                  varchar(30),
    numero_declaracao_exp      varchar(30),
    data_bl                    timestamp(0),
    data_averbacao_sd          timestamp(0)
);
CREATE TABLE norda_ven.container (
    id_container   numeric(10) PRIMARY KEY,
    id_invoice     numeric(10) REFERENCES norda_ven.invoice,
    id_ordem_venda numeric(10) REFERENCES norda_ven.ordem_venda,
    situacao       char(1),
    numero_re      varchar(30)
);
CREATE TABLE norda_ven.container_produto (
    id_container_produto numeric(10) PRIMARY KEY,
    id_container         numeric(10) NOT NULL REFERENCES norda_ven.container,
    id_ordem_venda       numeric(10) REFERENCES norda_ven.ordem_venda,
    numero_re            varchar(30)
);

-- The values of an item line as the 0210 GIA takes them: other ICMS and other IPI as the GIA
-- books them, and the ICMS withheld on goods bought under substitution.
ALTER TABLE norda_nfe.item_nota
    ADD COLUMN IF NOT EXISTS valor_icms_outras_gia     numeric(15, 2) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_ipi_outras_gia      numeric(15, 2) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valor_icms_st_substituido numeric(15, 2) NOT NULL DEFAULT 0;

-- The rural property an incoming note of a cattle supplier comes from.
ALTER TABLE norda_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS id_propriedade_rural numeric(10);
