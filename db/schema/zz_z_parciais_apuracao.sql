-- Partial assessments of a month: the link row's own key, and the payable title a partial's
-- assessment may have generated with its cost lines.

CREATE SEQUENCE IF NOT EXISTS norda_fis.sq_relaciona_apuracao_icms;
ALTER TABLE norda_fis.relacionamento_apuracao_icms
    ADD COLUMN IF NOT EXISTS id_relacionamento_apuracao numeric(10) PRIMARY KEY
        DEFAULT nextval('norda_fis.sq_relaciona_apuracao_icms');

-- The title of the tax an assessment (a partial one too) has to pay.
ALTER TABLE norda_fin.titulo_pagar
    ADD COLUMN IF NOT EXISTS id_apuracao_icms numeric(10) REFERENCES norda_fis.apuracao_icms;

-- A title's split over cost centres.
CREATE TABLE IF NOT EXISTS norda_fin.custo_titulo_pagar (
    id_custo_titulo_pagar numeric(10) PRIMARY KEY,
    id_titulo_pagar       numeric(10) NOT NULL REFERENCES norda_fin.titulo_pagar,
    codigo_centro_custo   numeric(10),
    valor                 numeric(15, 2) NOT NULL
);
