-- Host schema norda_mat: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_mat;

-- Suppliers: an entity with situacao 'A' is an active supplier.
CREATE TABLE norda_mat.fornecedor (
    id_entidade numeric(10) PRIMARY KEY,
    situacao    char(1) NOT NULL DEFAULT 'A'
);

-- States: the IBGE code, the state code of the GIA and the region.
CREATE TABLE norda_mat.estado (
    uf               char(2) PRIMARY KEY,
    nome             varchar(60) NOT NULL,
    codigo_ibge      numeric(2),
    codigo_uf_gia    varchar(2),
    codigo_regiao_uf varchar(2)   -- NO, NE, CO, SE, SU; EX abroad
);

-- Units of measure and, per material, the units it is also bought or sold in.
CREATE TABLE norda_mat.unidade_medida (
    unidade_medida varchar(6) PRIMARY KEY,
    descricao      varchar(60) NOT NULL
);

-- Fiscal classifications: the NCM code of a product or material.
CREATE TABLE norda_mat.classificacao_fiscal (
    id_classificacao_fiscal numeric(10) PRIMARY KEY,
    codigo_ncm              varchar(10) NOT NULL,
    descricao               varchar(200)
);

-- Natures of operation, keyed by their CFOP: E entries, S exits.
CREATE TABLE norda_mat.natureza_operacao (
    codigo_natureza_operacao numeric PRIMARY KEY,
    descricao                varchar(200) NOT NULL,
    operacao                 char(1) NOT NULL CHECK (operacao IN ('E', 'S')),
    operacao_st_dief         varchar(2)
);

-- Materials: what the company buys, keeps in stock and makes.
CREATE TABLE norda_mat.material (
    codigo_material         numeric(10) PRIMARY KEY,
    nome                    varchar(200) NOT NULL,
    unidade_medida          varchar(6) NOT NULL REFERENCES norda_mat.unidade_medida,
    id_classificacao_fiscal numeric(10) REFERENCES norda_mat.classificacao_fiscal,
    id_tipo_item_efd        numeric(2) REFERENCES norda_fis.tipo_item_efd,
    codigo_genero           varchar(2),
    aliquota_icms_interna   numeric(5, 2),
    codigo_barras           varchar(30),
    situacao                char(1) NOT NULL DEFAULT 'A'
);

CREATE TABLE norda_mat.conversao_unidade (
    codigo_material numeric(10) NOT NULL REFERENCES norda_mat.material,
    unidade_medida  varchar(6) NOT NULL REFERENCES norda_mat.unidade_medida,
    fator_conversao numeric(15, 6) NOT NULL,
    codigo_barras   varchar(30),
    PRIMARY KEY (codigo_material, unidade_medida)
);
INSERT INTO norda_mat.estado (uf, nome, codigo_ibge, codigo_uf_gia, codigo_regiao_uf) VALUES
    ('AC', 'ACRE', 12, '01', 'NO'), ('AL', 'ALAGOAS', 27, '02', 'NE'), ('AP', 'AMAPÁ', 16, '03', 'NO'),
    ('AM', 'AMAZONAS', 13, '04', 'NO'), ('BA', 'BAHIA', 29, '05', 'NE'), ('CE', 'CEARÁ', 23, '06', 'NE'),
    ('DF', 'DISTRITO FEDERAL', 53, '07', 'CO'), ('ES', 'ESPÍRITO SANTO', 32, '08', 'SE'),
    ('GO', 'GOIÁS', 52, '10', 'CO'), ('MA', 'MARANHÃO', 21, '12', 'NE'), ('MT', 'MATO GROSSO', 51, '13', 'CO'),
    ('MG', 'MINAS GERAIS', 31, '14', 'SE'), ('PA', 'PARÁ', 15, '15', 'NO'), ('PB', 'PARAÍBA', 25, '16', 'NE'),
    ('PR', 'PARANÁ', 41, '17', 'SU'), ('PE', 'PERNAMBUCO', 26, '18', 'NE'), ('PI', 'PIAUÍ', 22, '19', 'NE'),
    ('RN', 'RIO GRANDE DO NORTE', 24, '20', 'NE'), ('RS', 'RIO GRANDE DO SUL', 43, '21', 'SU'),
    ('RJ', 'RIO DE JANEIRO', 33, '22', 'SE'), ('RO', 'RONDÔNIA', 11, '23', 'NO'), ('RR', 'RORAIMA', 14, '24', 'NO'),
    ('SC', 'SANTA CATARINA', 42, '25', 'SU'), ('SP', 'SÃO PAULO', 35, '26', 'SE'), ('SE', 'SERGIPE', 28, '27', 'NE'),
    ('MS', 'MATO GROSSO DO SUL', 50, '28', 'CO'), ('TO', 'TOCANTINS', 17, '29', 'NO'),
    ('EX', 'EXTERIOR', NULL, NULL, 'EX');

INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES
    ('KG', 'QUILOGRAMA'), ('TON', 'TONELADA'), ('UN', 'UNIDADE'), ('CX', 'CAIXA'), ('PC', 'PECA'),
    ('L', 'LITRO'), ('M3', 'METRO CUBICO'), ('KWH', 'QUILOWATT-HORA'), ('SV', 'SERVICO'), ('CB', 'CABECA');

-- The CFOPs the host's natures of operation use.
INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES
    (1101, 'COMPRA PARA INDUSTRIALIZACAO', 'E'), (1102, 'COMPRA PARA COMERCIALIZACAO', 'E'),
    (1201, 'DEVOLUCAO DE VENDA DE PRODUCAO DO ESTABELECIMENTO', 'E'),
    (1202, 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'E'),
    (1252, 'COMPRA DE ENERGIA ELETRICA POR ESTABELECIMENTO INDUSTRIAL', 'E'),
    (2252, 'COMPRA DE ENERGIA ELETRICA POR ESTABELECIMENTO INDUSTRIAL', 'E'),
    (1353, 'AQUISICAO DE SERVICO DE TRANSPORTE POR ESTABELECIMENTO COMERCIAL', 'E'),
    (1401, 'COMPRA PARA INDUSTRIALIZACAO EM OPERACAO COM MERCADORIA SUJEITA A ST', 'E'),
    (1407, 'COMPRA DE MERCADORIA PARA USO OU CONSUMO CUJA MERCADORIA ESTA SUJEITA A ST', 'E'),
    (1551, 'COMPRA DE BEM PARA O ATIVO IMOBILIZADO', 'E'), (1556, 'COMPRA DE MATERIAL PARA USO OU CONSUMO', 'E'),
    (1653, 'COMPRA DE COMBUSTIVEL OU LUBRIFICANTE POR CONSUMIDOR OU USUARIO FINAL', 'E'),
    (2101, 'COMPRA PARA INDUSTRIALIZACAO', 'E'), (2102, 'COMPRA PARA COMERCIALIZACAO', 'E'),
    (2201, 'DEVOLUCAO DE VENDA DE PRODUCAO DO ESTABELECIMENTO', 'E'),
    (2202, 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'E'),
    (2353, 'AQUISICAO DE SERVICO DE TRANSPORTE POR ESTABELECIMENTO COMERCIAL', 'E'),
    (2551, 'COMPRA DE BEM PARA O ATIVO IMOBILIZADO', 'E'), (2556, 'COMPRA DE MATERIAL PARA USO OU CONSUMO', 'E'),
    (3101, 'COMPRA PARA INDUSTRIALIZACAO', 'E'),
    (5101, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'S'), (5102, 'VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'S'),
    (5201, 'DEVOLUCAO DE COMPRA PARA INDUSTRIALIZACAO', 'S'), (5202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S'),
    (5401, 'VENDA DE PRODUCAO DO ESTABELECIMENTO EM OPERACAO COM PRODUTO SUJEITO A ST, NA CONDICAO DE SUBSTITUTO', 'S'),
    (5405, 'VENDA DE MERCADORIA SUJEITA A ST, NA CONDICAO DE SUBSTITUIDO', 'S'),
    (5927, 'LANCAMENTO EFETUADO A TITULO DE BAIXA DE ESTOQUE POR PERDA, ROUBO OU DETERIORACAO', 'S'),
    (6101, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'S'), (6102, 'VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'S'),
    (6107, 'VENDA DE PRODUCAO DO ESTABELECIMENTO A NAO CONTRIBUINTE', 'S'),
    (6201, 'DEVOLUCAO DE COMPRA PARA INDUSTRIALIZACAO', 'S'), (6202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S'),
    (6401, 'VENDA DE PRODUCAO DO ESTABELECIMENTO EM OPERACAO COM PRODUTO SUJEITO A ST, NA CONDICAO DE SUBSTITUTO', 'S'),
    (7101, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'S');
