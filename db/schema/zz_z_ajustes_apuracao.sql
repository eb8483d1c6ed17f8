-- The adjustment entries behind each figure of a month: what the entries list and its editor read
-- and write besides the item tables, the reimbursement lines of an ICMS entry, its additional
-- information (process or collection document) and the documents it refers to with their items.

ALTER TABLE norda_fis.historico_ipi
    ADD COLUMN IF NOT EXISTS descricao_fundamentacao_legal varchar(500);
ALTER TABLE norda_fis.apuracao_ipi_item
    ADD COLUMN IF NOT EXISTS codigo_ajuste varchar(20);
-- An ICMS-ST entry names the month (or the partial assessment) it was typed for.
ALTER TABLE norda_fis.apuracao_icms_st_item
    ADD COLUMN IF NOT EXISTS id_apuracao_icms numeric(10) REFERENCES norda_fis.apuracao_icms;

-- Electronic models carry an access key.
ALTER TABLE norda_fis.modelo_documento_efd
    ADD COLUMN IF NOT EXISTS eletronico numeric(1) DEFAULT 0;
UPDATE norda_fis.modelo_documento_efd SET eletronico = 1 WHERE codigo IN ('55', '57', '59', '60', '63', '65', '66', '67');

-- What the document form's issuer lookups list of suppliers and customers.
ALTER TABLE norda_mat.fornecedor
    ADD COLUMN IF NOT EXISTS codigo_fornecedor numeric(10),
    ADD COLUMN IF NOT EXISTS razao_social      varchar(200),
    ADD COLUMN IF NOT EXISTS uf                char(2);
ALTER TABLE norda_fin.cliente
    ADD COLUMN IF NOT EXISTS razao_social varchar(200),
    ADD COLUMN IF NOT EXISTS uf           char(2),
    ADD COLUMN IF NOT EXISTS id_entidade  numeric(10),
    ADD COLUMN IF NOT EXISTS situacao     char(1) DEFAULT 'A';

CREATE SEQUENCE IF NOT EXISTS norda_fis.sq_hist_icms_inf_adicional;
CREATE SEQUENCE IF NOT EXISTS norda_fis.sq_hist_icms_docs;
CREATE SEQUENCE IF NOT EXISTS norda_fis.sq_hist_icms_doc_itens;

-- The reimbursement lines (made with the GIA's records) carry the month's period of the line.
ALTER TABLE norda_fis.ressarcimento
    ADD COLUMN IF NOT EXISTS data_inicial timestamp(0),
    ADD COLUMN IF NOT EXISTS data_final   timestamp(0);

-- Process or collection document of an ICMS entry; origem_processo 0 Sefaz, 1 federal court,
-- 2 state court, 9 other.
CREATE TABLE IF NOT EXISTS norda_fis.historico_icms_inf_adicionais (
    id_hist_icms_adicionais numeric(10) PRIMARY KEY,
    id_apuracao_icms_item   numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms_item,
    documento_arrecadacao   varchar(60),
    numero_processo         varchar(60),
    origem_processo         char(1),
    descricao               varchar(500),
    descricao_complementar  varchar(1000)
);

-- Fiscal documents an ICMS entry refers to (tipo E incoming, S outgoing) and their items' shares of
-- the entry's value.
CREATE TABLE IF NOT EXISTS norda_fis.historico_icms_doc (
    id_historico_icms_doc numeric(10) PRIMARY KEY,
    id_apuracao_icms_item numeric(10) NOT NULL REFERENCES norda_fis.apuracao_icms_item,
    id_entidade_emitente  numeric(10),
    numero_documento      numeric(10),
    tipo                  char(1),
    serie                 varchar(4),
    subserie              varchar(3),
    emissao               timestamp(0),
    chave_acesso          varchar(44),
    modelo                numeric(4) REFERENCES norda_fis.modelo_documento_efd
);
CREATE TABLE IF NOT EXISTS norda_fis.historico_icms_doc_itens (
    id_doc_item           numeric(10) PRIMARY KEY,
    id_historico_icms_doc numeric(10) NOT NULL REFERENCES norda_fis.historico_icms_doc,
    codigo_material       numeric(10) REFERENCES norda_mat.material,
    valor_ajuste          numeric(15, 2)
);
