-- What the DMA (Bahia) and the DIEF read beyond the assessment and the fiscal documents. Loaded
-- after the GIA's file, whose fiscal-year settings these complete.

-- The fiscal year of a company: its period, its accountant and the accounting office's address.
ALTER TABLE norda_fis.configuracao_exercicio
    ADD COLUMN IF NOT EXISTS data_inicio                timestamp(0),
    ADD COLUMN IF NOT EXISTS data_final                 timestamp(0),
    ADD COLUMN IF NOT EXISTS contador_nome              varchar(100),
    ADD COLUMN IF NOT EXISTS contador_cpf               varchar(14),
    ADD COLUMN IF NOT EXISTS contador_crc               varchar(20),
    ADD COLUMN IF NOT EXISTS contador_fone              varchar(20),
    ADD COLUMN IF NOT EXISTS contador_email             varchar(100),
    ADD COLUMN IF NOT EXISTS contador_uf                char(2),
    ADD COLUMN IF NOT EXISTS end_escritorio_contabil    varchar(100),
    ADD COLUMN IF NOT EXISTS num_escritorio_contabil    varchar(10),
    ADD COLUMN IF NOT EXISTS bairro_escritorio_contabil varchar(60),
    ADD COLUMN IF NOT EXISTS fone_escritorio_contabil   varchar(20),
    ADD COLUMN IF NOT EXISTS cep_escritorio_contabil    varchar(10);

-- Cities of Bahia and Pará the two declarations' companies are in.
INSERT INTO norda_fin.cidade (id_cidade, nome, uf, codigo_municipio_ibge) VALUES
    (3601, 'BARREIRAS', 'BA', 2903201), (3602, 'FEIRA DE SANTANA', 'BA', 2910800),
    (3603, 'BELEM', 'PA', 1501402), (3604, 'MARABA', 'PA', 1504208);
INSERT INTO norda_fin.cep (cep, id_cidade, logradouro, bairro) VALUES
    ('47800000', 3601, 'RUA BARAO DE COTEGIPE', 'CENTRO'), ('44001000', 3602, 'AVENIDA GETULIO VARGAS', 'CENTRO'),
    ('66010000', 3603, 'AVENIDA PRESIDENTE VARGAS', 'CAMPINA'), ('68500000', 3604, 'RODOVIA TRANSAMAZONICA', 'NOVA MARABA');

