-- What block D of the EFD reads of the transport documents beyond what the state declarations
-- made: the access key of a CT-e the company issued and the cities where its service starts and
-- ends. Loads after the declarations' tables it extends.

ALTER TABLE norda_fis.cte
    ADD COLUMN IF NOT EXISTS chave_acesso     varchar(44),
    ADD COLUMN IF NOT EXISTS id_cidade_inicio numeric(10) REFERENCES norda_fin.cidade,
    ADD COLUMN IF NOT EXISTS id_cidade_fim    numeric(10) REFERENCES norda_fin.cidade;
CREATE INDEX IF NOT EXISTS cte_nota_saida ON norda_fis.cte (sequencial_nota_saida);

-- The CFOPs of the transport services the company sells, within the state and to another, and of
-- the communication services it buys and sells.
INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES
    (1303, 'AQUISICAO DE SERVICO DE COMUNICACAO POR ESTABELECIMENTO COMERCIAL', 'E'),
    (5303, 'PRESTACAO DE SERVICO DE COMUNICACAO A ESTABELECIMENTO COMERCIAL', 'S'),
    (5353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S'),
    (6353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S')
ON CONFLICT DO NOTHING;

-- A freight bill's parties, cities, vehicle and values, and the sale note it carries.
ALTER TABLE norda_pec.frete_ctrc
    ADD COLUMN IF NOT EXISTS sequencial_nota_saida    numeric(10) REFERENCES norda_nfe.nota_fiscal,
    ADD COLUMN IF NOT EXISTS id_entidade_remetente    numeric(10) REFERENCES norda_ven.entidade (codigo_entidade),
    ADD COLUMN IF NOT EXISTS id_entidade_destinatario numeric(10) REFERENCES norda_ven.entidade (codigo_entidade),
    ADD COLUMN IF NOT EXISTS id_cidade_entrega        numeric(10) REFERENCES norda_fin.cidade,
    ADD COLUMN IF NOT EXISTS placa                    varchar(8),
    ADD COLUMN IF NOT EXISTS uf_placa                 char(2),
    ADD COLUMN IF NOT EXISTS quempaga                 numeric(1),   -- 0 the sender, 1 the addressee
    ADD COLUMN IF NOT EXISTS valor_total              numeric(15, 2),
    ADD COLUMN IF NOT EXISTS valor_sec_cat            numeric(15, 2),
    ADD COLUMN IF NOT EXISTS valor_despacho           numeric(15, 2),
    ADD COLUMN IF NOT EXISTS valor_pedagio            numeric(15, 2),
    ADD COLUMN IF NOT EXISTS valor_outros             numeric(15, 2);
