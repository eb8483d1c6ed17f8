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
