-- A month of fiscal documents for a company, of any size, in a few set-based statements: the
-- demo's months and the benchmarks' large months. The same company, month and number of item
-- lines always give the same documents; a second run replaces the month's documents.
--
-- Notes, by a fixed rotation over the note number (a hundredth each):
--   35 NF-e sales within the state (5101)              15 NF-e sales to other states (6101; every
--    5 sales to consumers of other states with DIFAL      third line 6401 with ICMS-ST)
--      and poverty fund (6107)                           5 NFC-e to consumers (5102), no participant
--    2 returns of purchases (5202/6202)                 25 NF-e purchases (1101/2101; every fifth
--    3 returns of sales (1201/2201)                        2556 with the rate difference)
--    8 carriers' CT-e (1353/2353), one line              2 electricity bills, model 06 (1252), one line
-- Note 3 of the month is cancelled and note 7 denied, both sales of the company's own NF-e.

CREATE SCHEMA IF NOT EXISTS demo;

-- The participants and items the generator uses, made once in a reserved range of codes
-- (entities from 5001, materials from 7001).
CREATE FUNCTION demo.prepara_cadastros() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, uf, cep, endereco,
                                    numero, bairro, id_cidade, email)
    SELECT 5000 + p.n, p.nome, p.tipo,
           CASE p.tipo WHEN 'J' THEN demo.cnpj(60000000 + p.n * 97) ELSE demo.cpf(700000000 + p.n * 9973) END,
           CASE p.tipo WHEN 'J' THEN demo.inscricao_estadual(ci.uf, 300000 + p.n * 211) END,
           ci.uf, c.cep, p.endereco, (100 + p.n * 7)::text, c.bairro, c.id_cidade,
           lower(replace(split_part(p.nome, ' ', 1), '.', '')) || p.n || '@exemplo.com.br'
      FROM (VALUES
            -- customers in the state
            (1, 'SUPERMERCADOS PANTANAL LTDA', 'J', 1, 'AVENIDA AFONSO PENA'),
            (2, 'ACOUGUE E CASA DE CARNES BOM CORTE LTDA', 'J', 1, 'RUA DOM AQUINO'),
            (3, 'COMERCIAL DE ALIMENTOS MARACAJU LTDA', 'J', 2, 'RUA HAYEL BON FAKER'),
            (4, 'RESTAURANTE CHURRASCARIA GAUCHA LTDA', 'J', 1, 'AVENIDA MATO GROSSO'),
            (5, 'MERCADO CENTRAL DE TRES LAGOAS LTDA', 'J', 3, 'RUA PARANAIBA'),
            (6, 'DISTRIBUIDORA FRONTEIRA SUL LTDA', 'J', 4, 'RUA SETE DE SETEMBRO'),
            (7, 'ATACADO CORUMBAENSE DE ALIMENTOS LTDA', 'J', 5, 'RUA DELAMARE'),
            (8, 'SUPERMERCADO SERRA DE MARACAJU LTDA', 'J', 2, 'AVENIDA WEIMAR TORRES'),
            -- customers in other states
            (11, 'REDE PAULISTA DE SUPERMERCADOS S/A', 'J', 6, 'AVENIDA DAS NACOES UNIDAS'),
            (12, 'FRIGOMERCADO CAMPINEIRO LTDA', 'J', 7, 'AVENIDA JOHN BOYD DUNLOP'),
            (13, 'ATACADAO CURITIBANO DE CARNES LTDA', 'J', 10, 'RUA MATEUS LEME'),
            (14, 'CASA DE CARNES GOIANA LTDA', 'J', 9, 'AVENIDA ANHANGUERA'),
            (15, 'SUPERMERCADOS CUIABANOS LTDA', 'J', 8, 'AVENIDA DO CPA'),
            (16, 'EMPORIO DAS CARNES DE SAO PAULO LTDA', 'J', 6, 'RUA DA MOOCA'),
            -- consumers in other states
            (21, 'MARIANA COSTA FERREIRA', 'F', 6, 'RUA AUGUSTA'),
            (22, 'PAULO HENRIQUE SANTOS', 'F', 10, 'RUA XV DE NOVEMBRO'),
            (23, 'LUCIANA ALVES MOREIRA', 'F', 9, 'RUA 10'),
            -- suppliers in the state
            (31, 'AGROPECUARIA CAMPOS DO SUL LTDA', 'J', 1, 'RODOVIA BR 163'),
            (32, 'EMBALAGENS PANTANEIRAS LTDA', 'J', 1, 'RUA DAS PALMEIRAS'),
            (33, 'POSTO DE COMBUSTIVEIS TREVO LTDA', 'J', 2, 'RODOVIA BR 463'),
            (34, 'INDUSTRIA DE SAL E TEMPEROS MS LTDA', 'J', 3, 'AVENIDA RANULPHO MARQUES LEAL'),
            -- suppliers in other states
            (41, 'PLASTICOS INDUSTRIAIS PAULISTA LTDA', 'J', 6, 'AVENIDA DO ESTADO'),
            (42, 'MAQUINAS PARA FRIGORIFICOS CAMPINAS LTDA', 'J', 7, 'RODOVIA ANHANGUERA'),
            (43, 'QUIMICA PARANAENSE LTDA', 'J', 10, 'RUA JOAO NEGRAO'),
            (44, 'RACOES GOIAS LTDA', 'J', 9, 'AVENIDA T-63'),
            -- carriers and the electricity company
            (51, 'TRANSPORTES RODOCARNE LTDA', 'J', 1, 'AVENIDA DUQUE DE CAXIAS'),
            (52, 'TRANSFRIO LOGISTICA PAULISTA LTDA', 'J', 6, 'RODOVIA PRESIDENTE DUTRA'),
            (53, 'EXPRESSO CERRADO TRANSPORTES LTDA', 'J', 9, 'AVENIDA PERIMETRAL'),
            (61, 'ENERGIA SUL-MATO-GROSSENSE S/A', 'J', 1, 'AVENIDA CALOGERAS')
           ) AS p (n, nome, tipo, id_cidade, endereco)
      JOIN norda_fin.cidade ci ON ci.id_cidade = p.id_cidade
      JOIN norda_fin.cep c ON c.id_cidade = ci.id_cidade
    ON CONFLICT (codigo_entidade) DO NOTHING;

    INSERT INTO norda_mat.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao) VALUES
        (7001, '02013000', 'CARNES DE BOVINO, DESOSSADAS, FRESCAS OU REFRIGERADAS'),
        (7002, '02023000', 'CARNES DE BOVINO, DESOSSADAS, CONGELADAS'),
        (7003, '02061000', 'MIUDEZAS COMESTIVEIS DE BOVINO, FRESCAS OU REFRIGERADAS'),
        (7004, '15021019', 'OUTROS SEBOS BOVINOS'),
        (7005, '41012000', 'COUROS E PELES EM BRUTO, INTEIROS'),
        (7006, '39232190', 'SACOS DE POLIMEROS DE ETILENO'),
        (7007, '25010019', 'OUTROS TIPOS DE SAL'),
        (7008, '27101921', 'GASOLEO (OLEO DIESEL)'),
        (7009, '84388090', 'OUTRAS MAQUINAS PARA PREPARACAO DE CARNES'),
        (7010, '28151200', 'HIDROXIDO DE SODIO EM SOLUCAO AQUOSA')
    ON CONFLICT (id_classificacao_fiscal) DO NOTHING;

    INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_classificacao_fiscal, id_tipo_item_efd,
                                    aliquota_icms_interna)
    VALUES (7001, 'CONTRAFILE BOVINO RESFRIADO', 'KG', 7001, 4, 17), (7002, 'PICANHA BOVINA RESFRIADA', 'KG', 7001, 4, 17),
           (7003, 'ALCATRA BOVINA RESFRIADA', 'KG', 7001, 4, 17), (7004, 'COSTELA BOVINA CONGELADA', 'KG', 7002, 4, 17),
           (7005, 'PATINHO BOVINO CONGELADO', 'KG', 7002, 4, 17), (7006, 'FIGADO BOVINO RESFRIADO', 'KG', 7003, 5, 17),
           (7007, 'SEBO BOVINO INDUSTRIAL', 'KG', 7004, 5, 17), (7008, 'COURO BOVINO VERDE', 'UN', 7005, 5, 17),
           (7011, 'SACO PLASTICO A VACUO 30X40', 'UN', 7006, 2, 17), (7012, 'SAL GROSSO', 'KG', 7007, 1, 17),
           (7013, 'OLEO DIESEL S10', 'L', 7008, 7, 17), (7014, 'SERRA PARA CARCACA', 'UN', 7009, 8, 17),
           (7015, 'SODA CAUSTICA LIQUIDA', 'L', 7010, 7, 17),
           (7021, 'SERVICO DE TRANSPORTE DE CARGAS', 'SV', NULL, 9, 17),
           (7022, 'ENERGIA ELETRICA', 'KWH', NULL, 7, 17)
    ON CONFLICT (codigo_material) DO NOTHING;

    -- What the company sells has a product; what it only buys is a material.
    INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, descricao_faturamento,
                                   id_classificacao_fiscal, codigo_barras, data_criacao)
    SELECT 'G' || m.codigo_material, m.codigo_material, m.nome, m.nome, m.id_classificacao_fiscal,
           '789' || lpad(m.codigo_material::text, 9, '0') || '0', timestamp '2021-03-01'
      FROM norda_mat.material m
     WHERE m.codigo_material BETWEEN 7001 AND 7008
    ON CONFLICT (codigo_produto) DO NOTHING;
END;
$$;

-- The ICMS rate of an operation: within a state 17 % (18 % in SP); between states 7 % from the
-- South and Southeast (Espírito Santo apart) to the other regions and Espírito Santo, else 12 %.
CREATE FUNCTION demo.aliquota(p_origem text, p_destino text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE
               WHEN p_origem = p_destino THEN CASE p_origem WHEN 'SP' THEN 18 ELSE 17 END
               WHEN p_origem IN ('SP', 'RJ', 'MG', 'PR', 'SC', 'RS')
                    AND p_destino NOT IN ('SP', 'RJ', 'MG', 'PR', 'SC', 'RS') THEN 7
               ELSE 12
           END::numeric
$$;

-- The participants of one kind, those of the company's state or of the others (all of the kind
-- when none is).
CREATE FUNCTION demo.participantes(p_de int, p_ate int, p_uf text, p_mesmo_estado boolean) RETURNS numeric[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(codigo_entidade ORDER BY codigo_entidade) FILTER (WHERE (uf = p_uf) = p_mesmo_estado),
                    array_agg(codigo_entidade ORDER BY codigo_entidade))
      FROM norda_ven.entidade
     WHERE codigo_entidade BETWEEN p_de AND p_ate
$$;

CREATE FUNCTION demo.gera_mes(p_empresa int, p_periodo date, p_itens int)
RETURNS TABLE (tipo text, notas bigint, itens bigint)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_inicio timestamp := date_trunc('month', p_periodo);
    v_fim    timestamp := date_trunc('month', p_periodo) + interval '1 month' - interval '1 second';
    v_dias   int := extract(day FROM date_trunc('month', p_periodo) + interval '1 month' - interval '1 day');
    -- Note numbers of one month never meet those of another: nine digits, the month's own first
    -- three, so a month holds at most a million notes.
    v_base   bigint := ((extract(year FROM p_periodo) - 2000) * 12 + extract(month FROM p_periodo)) * 1000000;
    -- A sale to a consumer of another state shares its ICMS with the consumer's state from 2016 on
    -- (EC 87/2015); before, the company's state took it all and the note says nothing of it.
    v_partilha boolean := date_trunc('month', p_periodo) >= DATE '2016-01-01';
    e        record;
    v_cli_uf numeric[];  v_cli_fora numeric[];  v_cons numeric[];
    v_for_uf numeric[];  v_for_fora numeric[];  v_transp numeric[];
BEGIN
    IF p_itens IS NULL OR p_itens < 1 OR p_itens > 1000000 THEN
        RAISE EXCEPTION 'the number of item lines must be from 1 to 1000000, not %', p_itens;
    END IF;
    IF p_periodo < date '2000-01-01' OR p_periodo >= date '2083-01-01' THEN
        RAISE EXCEPTION 'the month must lie between 2000 and 2082, not %', to_char(p_periodo, 'YYYY-MM');
    END IF;
    SELECT * INTO e FROM norda_fis.empresa WHERE codigo_empresa = p_empresa;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'there is no company %', p_empresa;
    END IF;
    PERFORM demo.prepara_cadastros();
    v_cli_uf := demo.participantes(5001, 5016, e.uf, true);
    v_cli_fora := demo.participantes(5001, 5016, e.uf, false);
    v_cons := demo.participantes(5021, 5023, e.uf, false);
    v_for_uf := demo.participantes(5031, 5044, e.uf, true);
    v_for_fora := demo.participantes(5031, 5044, e.uf, false);
    v_transp := demo.participantes(5051, 5053, e.uf, true) || demo.participantes(5051, 5053, e.uf, false);
    DROP TABLE IF EXISTS gera_velhas, gera_nota, gera_doc, gera_item, gera_linha, gera_valor;

    -- The month's earlier documents go: outgoing by issue date, incoming by entry date.
    CREATE TEMP TABLE gera_velhas ON COMMIT DROP AS
        SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal
         WHERE codigo_empresa = p_empresa
           AND CASE tipo_documento WHEN 1 THEN data_emissao ELSE data_saida_entrada END BETWEEN v_inicio AND v_fim;
    DELETE FROM norda_nfe.nota_fiscal_devolucao
     WHERE id_nota_fiscal IN (SELECT id_nota_fiscal FROM gera_velhas)
        OR id_nota_fiscal_devolvida IN (SELECT id_nota_fiscal FROM gera_velhas);
    DELETE FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal IN (SELECT id_nota_fiscal FROM gera_velhas);

    -- The notes: a kind per number, then as many lines as the kind takes, until the month holds
    -- p_itens lines (the last note may be shorter).
    CREATE TEMP TABLE gera_nota ON COMMIT DROP AS
    WITH k AS (
        SELECT j,
               CASE WHEN j IN (3, 7) THEN 'VI'
                    ELSE CASE
                             WHEN r < 35 THEN 'VI' WHEN r < 50 THEN 'VE' WHEN r < 55 THEN 'VD' WHEN r < 60 THEN 'NC'
                             WHEN r < 62 THEN 'DV' WHEN r < 87 THEN 'CI' WHEN r < 90 THEN 'DE' WHEN r < 98 THEN 'CT'
                             ELSE 'EE'
                         END
               END AS tipo
          FROM generate_series(1, p_itens) AS j,
               LATERAL (SELECT (j * 37 + 11) % 100 AS r) x
    ), s AS (
        SELECT k.*,
               CASE WHEN tipo IN ('CT', 'EE') THEN 1 WHEN tipo = 'NC' THEN 1 + j % 3 ELSE 1 + (j * 7 + 3) % 6 END AS linhas
          FROM k
    ), c AS (
        SELECT s.*, sum(linhas) OVER (ORDER BY j) - linhas AS antes FROM s
    )
    SELECT j, tipo, least(linhas, p_itens - antes)::int AS linhas
      FROM c
     WHERE antes < p_itens;

    -- Who each note is with: a participant of the kind, picked by the note number.
    CREATE TEMP TABLE gera_doc ON COMMIT DROP AS
    SELECT g.j, g.tipo, g.linhas,
           nextval('norda_nfe.sq_nota_fiscal') AS id_nota_fiscal,
           CASE WHEN g.tipo IN ('VI', 'VE', 'VD', 'NC', 'DV') THEN 1 ELSE 0 END AS tipo_documento,
           CASE WHEN g.tipo IN ('VI', 'VE', 'VD', 'NC', 'DV') THEN 0 ELSE 1 END AS emitente,
           CASE g.tipo WHEN 'NC' THEN '65' WHEN 'CT' THEN '57' WHEN 'EE' THEN '06' ELSE '55' END AS modelo,
           CASE g.tipo
               WHEN 'VI' THEN v_cli_uf[1 + g.j % cardinality(v_cli_uf)]
               WHEN 'DE' THEN v_cli_uf[1 + g.j % cardinality(v_cli_uf)]
               WHEN 'VE' THEN v_cli_fora[1 + g.j % cardinality(v_cli_fora)]
               WHEN 'VD' THEN v_cons[1 + g.j % cardinality(v_cons)]
               WHEN 'DV' THEN v_for_uf[1 + g.j % cardinality(v_for_uf)]
               -- a purchase for use or consumption (every fifth) comes from another state
               WHEN 'CI' THEN CASE WHEN g.j % 2 = 0 AND g.j % 5 <> 0 THEN v_for_uf[1 + g.j % cardinality(v_for_uf)]
                                   ELSE v_for_fora[1 + g.j % cardinality(v_for_fora)] END
               WHEN 'CT' THEN v_transp[1 + g.j % cardinality(v_transp)]
               WHEN 'EE' THEN 5061
           END AS id_entidade,
           v_inicio + ((g.j % v_dias) * interval '1 day') + ((8 + g.j % 10) * interval '1 hour') AS entrada
      FROM gera_nota g;

    -- The lines: an item of the kind, a quantity and a price from the numbers, the taxes of the
    -- operation.
    CREATE TEMP TABLE gera_item ON COMMIT DROP AS
    SELECT d.id_nota_fiscal, d.tipo, d.j, i, d.tipo_documento,
           en.uf AS uf_participante, en.tipo_entidade,
           CASE
               WHEN d.tipo IN ('VI', 'VE', 'VD', 'NC', 'DE') THEN 7001 + (d.j * 3 + i) % 8
               WHEN d.tipo = 'DV' THEN 7011 + (d.j + i) % 2
               WHEN d.tipo = 'CI' AND d.j % 5 = 0 THEN 7013 + (d.j + i) % 3
               WHEN d.tipo = 'CI' THEN 7011 + (d.j + i) % 5
               WHEN d.tipo = 'CT' THEN 7021
               ELSE 7022
           END AS codigo_material,
           CASE d.tipo WHEN 'NC' THEN 1 + (d.j * i) % 5 WHEN 'CT' THEN 1 WHEN 'EE' THEN 30000 + (d.j * 37) % 9000
                       ELSE 20 + (d.j * 13 + i * 29) % 480 END::numeric AS quantidade,
           round(CASE d.tipo WHEN 'CT' THEN 900 + (d.j * 53) % 2900 WHEN 'EE' THEN 0.79
                             ELSE (18 + (d.j * 7 + i * 11) % 40) * (1 + (d.j % 5) / 100.0) END, 2) AS valor_unitario
      FROM gera_doc d
      CROSS JOIN LATERAL generate_series(1, d.linhas) AS i
      LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = d.id_entidade;

    CREATE TEMP TABLE gera_linha ON COMMIT DROP AS
    SELECT g.*, m.unidade_medida, m.nome, p.codigo_produto, cf.codigo_ncm,
           round(g.quantidade * g.valor_unitario, 2) AS total,
           (CASE WHEN g.tipo_documento = 1 THEN CASE WHEN g.uf_participante IS NULL OR g.uf_participante = e.uf THEN 5000
                                                     ELSE 6000 END
                 ELSE CASE WHEN g.uf_participante = e.uf THEN 1000 ELSE 2000 END END
            + CASE g.tipo
                  WHEN 'VI' THEN 101
                  WHEN 'VE' THEN CASE WHEN g.i % 3 = 0 AND g.uf_participante <> e.uf THEN 401 ELSE 101 END
                  WHEN 'VD' THEN CASE WHEN g.uf_participante <> e.uf THEN 107 ELSE 101 END
                  WHEN 'NC' THEN 102 WHEN 'DV' THEN 202 WHEN 'DE' THEN 201 WHEN 'CT' THEN 353 WHEN 'EE' THEN 252
                  ELSE CASE WHEN g.j % 5 = 0 AND g.uf_participante <> e.uf THEN 556 ELSE 101 END
              END)::numeric AS cfop,
           CASE WHEN g.tipo_documento = 1 THEN demo.aliquota(e.uf, coalesce(g.uf_participante, e.uf))
                ELSE demo.aliquota(g.uf_participante, e.uf) END AS aliquota,
           CASE e.uf WHEN 'SP' THEN 18 ELSE 17 END::numeric AS aliquota_interna
      FROM gera_item g
      JOIN norda_mat.material m ON m.codigo_material = g.codigo_material
      LEFT JOIN norda_ven.produto p ON p.codigo_material = m.codigo_material
      LEFT JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal;

    -- What each line comes to: ICMS, ST (every third line of a sale between states), the shares
    -- of a sale to a consumer of another state, the rate difference of a purchase for use.
    CREATE TEMP TABLE gera_valor ON COMMIT DROP AS
    SELECT l.*, t.icms, t.base_st, t.st, t.difal, t.fcp, l.total + t.st AS contabil,
           CASE WHEN l.cfop = 2556 THEN round(l.total * (l.aliquota_interna - l.aliquota) / 100, 2) ELSE 0 END AS diferencial
      FROM gera_linha l
      CROSS JOIN LATERAL (SELECT round(l.total * l.aliquota / 100, 2) AS icms,
                                 CASE WHEN l.cfop = 6401 THEN round(l.total * 1.35, 2) ELSE 0 END AS base_st) a
      CROSS JOIN LATERAL (SELECT a.*, CASE WHEN a.base_st > 0 THEN round(a.base_st * 0.18, 2) - a.icms ELSE 0 END AS st,
                                 CASE WHEN l.cfop = 6107 AND v_partilha THEN round(l.total * (18 - l.aliquota) / 100, 2)
                                      ELSE 0 END AS difal,
                                 CASE WHEN l.cfop = 6107 AND v_partilha AND l.uf_participante = 'PR'
                                      THEN round(l.total * 0.02, 2) ELSE 0 END AS fcp) t;

    INSERT INTO norda_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, emitente, modelo, especie, serie,
                                       documento, data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj,
                                       rg_inscricao, chave_acesso, codigo_status_sefaz, finalidade, forma_pagamento,
                                       modalidade_frete, observacoes, sequencial_categoria_entrada, valor_total,
                                       total_produtos)
    SELECT d.id_nota_fiscal, p_empresa, d.tipo_documento, d.emitente, d.modelo,
           CASE d.modelo WHEN '55' THEN 'NFE' WHEN '65' THEN 'NFCE' WHEN '57' THEN 'CTE' ELSE 'NFEE' END,
           n.serie, n.numero, n.emissao, d.entrada, d.id_entidade, coalesce(en.uf, e.uf), en.cpf_cnpj, en.rg_inscricao,
           -- the key holds the month of issue, for what comes in at a month's start the month before
           CASE WHEN d.modelo <> '06'
                THEN demo.chave_acesso(CASE d.emitente WHEN 0 THEN e.uf ELSE en.uf END, n.emissao,
                                       CASE d.emitente WHEN 0 THEN e.cgc ELSE en.cpf_cnpj END, d.modelo, n.serie, n.numero)
           END,
           CASE WHEN d.modelo = '06' THEN NULL WHEN d.j = 3 THEN 101 WHEN d.j = 7 THEN 110 ELSE 100 END,
           CASE WHEN d.tipo IN ('DV', 'DE') THEN 4 ELSE 1 END,
           CASE WHEN d.modelo = '65' THEN 0 ELSE d.j % 2 END,
           CASE WHEN d.modelo = '65' THEN 9 WHEN d.tipo_documento = 1 THEN 0 ELSE 1 END,
           CASE WHEN d.tipo = 'VD' AND v_partilha
                THEN 'VENDA A CONSUMIDOR FINAL NAO CONTRIBUINTE. DIFAL CONFORME EC 87/2015.' END,
           CASE WHEN d.tipo_documento = 0 THEN 1 END, v.contabil, v.produtos
      FROM gera_doc d
      JOIN (SELECT id_nota_fiscal, sum(contabil) AS contabil, sum(total) AS produtos FROM gera_valor GROUP BY 1) v
        USING (id_nota_fiscal)
      LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = d.id_entidade
      CROSS JOIN LATERAL (
          SELECT (v_base + d.j)::text AS numero,
                 -- what comes in was issued a day or two before it arrived
                 CASE WHEN d.tipo_documento = 0 THEN d.entrada - (d.j % 3) * interval '1 day' ELSE d.entrada END
                     AS emissao,
                 -- each establishment its own series, so two of one CNPJ never share an access key, nor two
                 -- electricity bills of the group one document key
                 CASE d.modelo WHEN '65' THEN (10 + p_empresa)::text WHEN '06' THEN 'U' || p_empresa ELSE p_empresa::text END
                     AS serie) n;

    INSERT INTO norda_ven.item_saida_produto (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao,
        unidade_medida, codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item, valor_contabil,
        base_calculo_icms, aliquota_icms, valor_icms, base_calculo_icms_st, aliquota_icms_st, valor_icms_st,
        aliquota_interna_uf_destino, valor_icms_inter_uf_destino, valor_icms_inter_uf_rem, valor_fcp_uf_destino,
        valor_combate_pobreza_total, aliquota_pis, valor_pis, aliquota_cofins, valor_cofins)
    SELECT v.id_nota_fiscal, v.i, v.codigo_produto, v.codigo_material, v.nome, v.unidade_medida, v.codigo_ncm, v.cfop,
           CASE WHEN v.cfop = 6401 THEN '010' ELSE '000' END, v.quantidade, v.valor_unitario, v.total, v.contabil,
           v.total, v.aliquota, v.icms, v.base_st, CASE WHEN v.base_st > 0 THEN 18 END, v.st,
           CASE WHEN v.cfop = 6107 AND v_partilha THEN 18 END, v.difal, 0, v.fcp, v.fcp,
           1.65, round(v.total * 0.0165, 2), 7.60, round(v.total * 0.076, 2)
      FROM gera_valor v
     WHERE v.tipo_documento = 1;

    INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao,
        unidade_medida, codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item, valor_contabil,
        base_calculo_icms, aliquota_icms, valor_icms, base_calculo_icms_diferencial, aliquota_icms_diferencial,
        diferencial_aliquota_icms, valor_icms_diferencial, cod_ajuste_difal, aliquota_pis, valor_pis, aliquota_cofins,
        valor_cofins)
    SELECT v.id_nota_fiscal, v.i, v.codigo_produto, v.codigo_material, v.nome, v.unidade_medida, v.codigo_ncm, v.cfop,
           '000', v.quantidade, v.valor_unitario, v.total, v.contabil, v.total, v.aliquota, v.icms,
           CASE WHEN v.diferencial > 0 THEN v.total ELSE 0 END, CASE WHEN v.diferencial > 0 THEN v.aliquota_interna END,
           CASE WHEN v.diferencial > 0 THEN v.aliquota_interna - v.aliquota END, v.diferencial,
           CASE WHEN v.diferencial > 0 THEN e.uf || '70000001' END,
           CASE WHEN v.tipo IN ('CI', 'DE') THEN 1.65 END,
           CASE WHEN v.tipo IN ('CI', 'DE') THEN round(v.total * 0.0165, 2) ELSE 0 END,
           CASE WHEN v.tipo IN ('CI', 'DE') THEN 7.60 END,
           CASE WHEN v.tipo IN ('CI', 'DE') THEN round(v.total * 0.076, 2) ELSE 0 END
      FROM gera_valor v
     WHERE v.tipo_documento = 0;

    -- Returns name the note they give back: the nearest earlier purchase (returns of purchases)
    -- or sale within the state (returns of sales).
    INSERT INTO norda_nfe.nota_fiscal_devolucao (id_nota_fiscal, id_nota_fiscal_devolvida)
    SELECT r.id_nota_fiscal, o.id_nota_fiscal
      FROM (SELECT id_nota_fiscal, tipo,
                   max(j) FILTER (WHERE tipo = 'CI') OVER w AS compra,
                   max(j) FILTER (WHERE tipo = 'VI') OVER w AS venda
              FROM gera_doc
            WINDOW w AS (ORDER BY j ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)) r
      JOIN gera_doc o ON o.j = CASE r.tipo WHEN 'DV' THEN r.compra ELSE r.venda END
     WHERE r.tipo IN ('DV', 'DE');

    INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
    SELECT id_nota_fiscal, 'ICMS RETIDO POR SUBSTITUICAO TRIBUTARIA CONFORME PROTOCOLO ICMS'
      FROM gera_doc WHERE tipo = 'VE' AND linhas >= 3;

    DROP TABLE gera_velhas, gera_nota, gera_item, gera_linha, gera_valor;
    RETURN QUERY
        SELECT d.tipo::text, count(DISTINCT d.id_nota_fiscal), count(i.id_item_nota)
          FROM gera_doc d LEFT JOIN norda_nfe.item_nota i USING (id_nota_fiscal)
         GROUP BY d.tipo
         ORDER BY 1;
END;
$$;

-- A sale booked after its month (COD_SIT 01): the company's first authorised NF-e of the month sold
-- within the state with ICMS. The run counts its ICMS as a special debit, not among the month's
-- debits. Returns the note.
CREATE FUNCTION demo.venda_extemporanea(p_empresa int, p_periodo date) RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
    v_nota numeric;
BEGIN
    UPDATE norda_nfe.nota_fiscal n
       SET escrituracao_extemporanea = 1
     WHERE n.id_nota_fiscal = (SELECT s.id_nota_fiscal
                                 FROM norda_nfe.nota_fiscal s
                                 JOIN norda_fis.v_nota_item_icms v ON v.id_nota_fiscal = s.id_nota_fiscal
                                WHERE s.codigo_empresa = p_empresa AND s.tipo_documento = 1 AND s.modelo = '55'
                                  AND s.finalidade = 1 AND v.cod_sit = '00' AND v.cfop BETWEEN 5000 AND 5999
                                  AND s.data_emissao >= date_trunc('month', p_periodo)
                                  AND s.data_emissao < date_trunc('month', p_periodo) + interval '1 month'
                                GROUP BY s.id_nota_fiscal
                               HAVING sum(v.valor_icms) > 0
                                ORDER BY s.id_nota_fiscal
                                LIMIT 1)
    RETURNING n.id_nota_fiscal INTO v_nota;
    RETURN v_nota;
END;
$$;

-- The complementary NF-e of a sale's price, booked after its month too (COD_SIT 07): issued two days
-- after the sale (within its month), to the same customer, in the sale's series with the number
-- 900000 above it, one line of the sale's first item for a twentieth of its value, no quantity, with
-- its ICMS at the line's rate. Returns the new note.
CREATE FUNCTION demo.complementar_extemporanea(p_venda numeric) RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
    v_nota numeric;
BEGIN
    WITH o AS (
        SELECT n.*, e.uf AS uf_empresa, e.cgc,
               least(n.data_emissao + interval '2 days',
                     date_trunc('month', n.data_emissao) + interval '1 month' - interval '1 hour') AS emissao,
               (n.documento::bigint + 900000)::text AS numero
          FROM norda_nfe.nota_fiscal n JOIN norda_fis.empresa e USING (codigo_empresa)
         WHERE n.id_nota_fiscal = p_venda
    ), i AS (
        SELECT it.*, round(it.total_item / 20, 2) AS complemento
          FROM norda_ven.item_saida_produto it
         WHERE it.id_nota_fiscal = p_venda
         ORDER BY it.numero_item
         LIMIT 1
    ), n AS (
        INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                           data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,
                                           chave_acesso, codigo_status_sefaz, finalidade, forma_pagamento,
                                           modalidade_frete, escrituracao_extemporanea, valor_total, total_produtos)
        SELECT o.codigo_empresa, 1, 0, '55', 'NFE', o.serie, o.numero, o.emissao, o.emissao, o.id_entidade, o.uf,
               o.cpf_cnpj, o.rg_inscricao, demo.chave_acesso(o.uf_empresa, o.emissao, o.cgc, '55', o.serie, o.numero),
               100, 2, 0, 9, 1, i.complemento, i.complemento
          FROM o CROSS JOIN i
        RETURNING id_nota_fiscal
    ), l AS (
        INSERT INTO norda_ven.item_saida_produto (id_nota_fiscal, numero_item, codigo_produto, codigo_material,
            descricao, unidade_medida, codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item,
            valor_contabil, base_calculo_icms, aliquota_icms, valor_icms, aliquota_pis, valor_pis, aliquota_cofins,
            valor_cofins)
        SELECT n.id_nota_fiscal, 1, i.codigo_produto, i.codigo_material, i.descricao, i.unidade_medida, i.codigo_ncm,
               i.cfop, i.cst_icms, 0, 0, i.complemento, i.complemento, i.complemento, i.aliquota_icms,
               round(i.complemento * i.aliquota_icms / 100, 2), 1.65, round(i.complemento * 0.0165, 2), 7.60,
               round(i.complemento * 0.076, 2)
          FROM n CROSS JOIN i
    )
    SELECT id_nota_fiscal INTO v_nota FROM n;
    RETURN v_nota;
END;
$$;
