-- What the PGVAT file of a company of Pernambuco reads beside the note views: a city of the state
-- with its postal code.
INSERT INTO norda_fin.cidade (id_cidade, nome, uf, codigo_municipio_ibge) VALUES (2611606, 'RECIFE', 'PE', 2611606)
    ON CONFLICT DO NOTHING;
INSERT INTO norda_fin.cep (cep, id_cidade, logradouro, bairro) VALUES ('50010000', 2611606, 'RUA DO IMPERADOR', 'SANTO ANTONIO')
    ON CONFLICT DO NOTHING;
