-- Host schema norda_fin: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_fin;

-- Cities with their seven-digit IBGE code and the municipality code of the state's GIA.
CREATE TABLE norda_fin.cidade (
    id_cidade             numeric(10) PRIMARY KEY,
    nome                  varchar(100) NOT NULL,
    uf                    char(2) NOT NULL,
    codigo_municipio_ibge numeric(7),
    codigo_gia            varchar(10)
);

-- Postal codes (eight digits) and the city each belongs to.
CREATE TABLE norda_fin.cep (
    cep        varchar(8) PRIMARY KEY,
    id_cidade  numeric(10) NOT NULL REFERENCES norda_fin.cidade,
    logradouro varchar(100),
    bairro     varchar(60)
);

-- The cities the host's records use so far, with a postal code of each.
INSERT INTO norda_fin.cidade (id_cidade, nome, uf, codigo_municipio_ibge) VALUES
    (1, 'CAMPO GRANDE', 'MS', 5002704), (2, 'DOURADOS', 'MS', 5003702), (3, 'TRES LAGOAS', 'MS', 5008305),
    (4, 'PONTA PORA', 'MS', 5006606), (5, 'CORUMBA', 'MS', 5003207), (6, 'SAO PAULO', 'SP', 3550308),
    (7, 'CAMPINAS', 'SP', 3509502), (8, 'CUIABA', 'MT', 5103403), (9, 'GOIANIA', 'GO', 5208707),
    (10, 'CURITIBA', 'PR', 4106902), (11, 'RIO DE JANEIRO', 'RJ', 3304557), (12, 'BELO HORIZONTE', 'MG', 3106200),
    (13, 'PORTO ALEGRE', 'RS', 4314902), (14, 'MANAUS', 'AM', 1302603), (15, 'SALVADOR', 'BA', 2927408),
    (16, 'BRASILIA', 'DF', 5300108), (17, 'FLORIANOPOLIS', 'SC', 4205407), (18, 'CHAPECO', 'SC', 4204202),
    (19, 'RECIFE', 'PE', 2611606);
INSERT INTO norda_fin.cep (cep, id_cidade, logradouro, bairro) VALUES
    ('79002000', 1, 'RUA 14 DE JULHO', 'CENTRO'), ('79800000', 2, 'AVENIDA MARCELINO PIRES', 'CENTRO'),
    ('79600000', 3, 'AVENIDA ANTONIO TRAJANO', 'CENTRO'), ('79900000', 4, 'RUA MARECHAL FLORIANO', 'CENTRO'),
    ('79300000', 5, 'RUA FREI MARIANO', 'CENTRO'), ('01310000', 6, 'AVENIDA PAULISTA', 'BELA VISTA'),
    ('13010000', 7, 'RUA BARAO DE JAGUARA', 'CENTRO'), ('78005000', 8, 'AVENIDA GETULIO VARGAS', 'CENTRO'),
    ('74015000', 9, 'AVENIDA GOIAS', 'SETOR CENTRAL'), ('80010000', 10, 'RUA XV DE NOVEMBRO', 'CENTRO'),
    ('20040000', 11, 'AVENIDA RIO BRANCO', 'CENTRO'), ('30110000', 12, 'AVENIDA AFONSO PENA', 'CENTRO'),
    ('90010000', 13, 'RUA DOS ANDRADAS', 'CENTRO HISTORICO'), ('69005000', 14, 'AVENIDA EDUARDO RIBEIRO', 'CENTRO'),
    ('40020000', 15, 'AVENIDA SETE DE SETEMBRO', 'CENTRO'), ('70040000', 16, 'SETOR BANCARIO SUL', 'ASA SUL'),
    ('88010000', 17, 'RUA FELIPE SCHMIDT', 'CENTRO'), ('89801000', 18, 'AVENIDA GETULIO VARGAS', 'CENTRO'),
    ('50010000', 19, 'RUA DO IMPERADOR', 'SANTO ANTONIO');
