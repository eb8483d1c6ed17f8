-- The fiscal documents of the host: notes, their item lines, observations, adjustments and the two
-- item views every assessment and file reads. They join tables of norda_fis, norda_mat, norda_nfe
-- and norda_ven, so they load after every schema file.

-- States of cities, companies and participants.
ALTER TABLE norda_fin.cidade ADD FOREIGN KEY (uf) REFERENCES norda_mat.estado;

CREATE SEQUENCE norda_nfe.sq_nota_fiscal;
CREATE SEQUENCE norda_nfe.sq_item_nota;
CREATE SEQUENCE norda_nfe.sq_nota_fiscal_ajuste;
CREATE SEQUENCE norda_fis.sq_observacao_livro;

-- One fiscal document of a company, incoming (tipo_documento 0) or outgoing (1), of any model.
-- What the views derive (situation codes, record groups, record flags) is not stored here; these
-- are the facts they derive it from:
--   emitente               0 issued by the company, 1 by the participant
--   codigo_status_sefaz    the tax authority's last answer on an electronic document (100 authorised,
--                          101/135/151/155 cancelled, 110/301/302/303 denied, 102 number voided);
--                          null while it has not been sent, and for paper documents
--   cancelada              1 when the host cancelled the document (paper documents have no answer)
--   finalidade             1 normal, 2 complementary, 3 adjustment, 4 return of goods
--   escrituracao_extemporanea 1 when the document is booked after its own period
--   regime_especial_norma_especifica 1 when the document was issued under a special regime or a
--                          specific rule of the tax authority (EFD situation 08)
--   uf, cpf_cnpj, rg_inscricao the participant as the document names it
CREATE TABLE norda_nfe.nota_fiscal (
    id_nota_fiscal                numeric(10) PRIMARY KEY DEFAULT nextval('norda_nfe.sq_nota_fiscal'),
    codigo_empresa                integer NOT NULL REFERENCES norda_fis.empresa,
    tipo_documento                numeric(1) NOT NULL CHECK (tipo_documento IN (0, 1)),
    emitente                      numeric(1) NOT NULL CHECK (emitente IN (0, 1)),
    modelo                        varchar(2) NOT NULL REFERENCES norda_fis.modelo_documento_efd (codigo),
    especie                       varchar(10),
    serie                         varchar(5),
    subserie                      varchar(3),
    documento                     varchar(20) NOT NULL,
    data_emissao                  timestamp(0) NOT NULL,
    data_saida_entrada            timestamp(0),
    id_entidade                   numeric(10) REFERENCES norda_ven.entidade (codigo_entidade),
    uf                            char(2) REFERENCES norda_mat.estado,
    cpf_cnpj                      varchar(20),
    rg_inscricao                  varchar(20),
    chave_acesso                  varchar(44),
    codigo_status_sefaz           numeric(3),
    cancelada                     numeric(1) NOT NULL DEFAULT 0,
    finalidade                    numeric(1) NOT NULL DEFAULT 1 CHECK (finalidade BETWEEN 1 AND 4),
    escrituracao_extemporanea     numeric(1) NOT NULL DEFAULT 0,
    regime_especial_norma_especifica numeric(1) NOT NULL DEFAULT 0,
    tipo_emissao                  numeric(1) NOT NULL DEFAULT 1,   -- 1 normal; 2 to 9 contingencies
    origem                        varchar(2),                      -- where the host took the note from
    -- 1: a producer's note whose taxes the books print even where the company's books leave out
    -- those of producers' notes (norda_pec.parametros.imprime_imposto_livros 0)
    imprime_nota_devolucao        numeric(1) NOT NULL DEFAULT 0,
    valor_total                   numeric(15, 2) NOT NULL DEFAULT 0,
    total_produtos                numeric(15, 2) NOT NULL DEFAULT 0,
    forma_pagamento               numeric(1),
    modalidade_frete              numeric(1),
    isenta_valor_contabil         numeric(1) NOT NULL DEFAULT 0,  -- 1: left out of the books' totals
    possui_regime_especial        numeric(1) NOT NULL DEFAULT 0,
    importacao                    numeric(1) NOT NULL DEFAULT 0,
    cod_doc_imp                   numeric(1),
    numero_declaracao_importacao  varchar(20),
    num_acdraw                    varchar(20),
    observacoes                   varchar(4000),
    placa_veiculo                 varchar(8),
    uf_placa                      char(2),
    quantidade_volumes            numeric(15, 3),
    peso_bruto                    numeric(15, 3),
    peso_liquido                  numeric(15, 3),
    id_cidade_origem              numeric(10) REFERENCES norda_fin.cidade,  -- a service's start
    id_cidade_destino             numeric(10) REFERENCES norda_fin.cidade,  -- and end
    tipo_ligacao                  numeric(1),
    cod_grupo_tensao              varchar(2),
    sequencial_categoria_entrada  numeric(10),                     -- incoming-invoice category
    sequencial_categoria_pedido   numeric(10),                     -- sales-order category
    -- The payment and freight indicators as the host kept them for the EFD files up to 2011 (the
    -- codes of those layouts, stored as typed; null when the clerk gave none).
    ind_pgto                      varchar(1),
    identificador_frete           varchar(1),
    UNIQUE (codigo_empresa, tipo_documento, emitente, modelo, serie, documento, id_entidade)
);
CREATE INDEX nota_fiscal_emissao ON norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, data_emissao);
CREATE INDEX nota_fiscal_entrada ON norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, data_saida_entrada);
-- A company's documents of a period as the files choose them: incoming ones by entry date, outgoing
-- ones by issue (the note views' column expressions, so a condition on the view finds it).
CREATE INDEX nota_fiscal_empresa_data ON norda_nfe.nota_fiscal
    (codigo_empresa, (CASE tipo_documento WHEN 0 THEN data_saida_entrada ELSE data_emissao END));

-- The item lines of a note. One set of columns, three tables: goods sold
-- (norda_ven.item_saida_produto), services sold (norda_mat.item_nota_servico) and lines bought
-- (norda_mat.item_entrada). norda_nfe.item_nota is their union: reading it reads all three, and
-- an UPDATE through it reaches the table the line lives in. It holds no rows of its own.
CREATE TABLE norda_nfe.item_nota (
    id_item_nota                  numeric(12) NOT NULL DEFAULT nextval('norda_nfe.sq_item_nota'),
    id_nota_fiscal                numeric(10) NOT NULL,
    numero_item                   numeric(4) NOT NULL,
    codigo_produto                varchar(20),
    codigo_material               numeric(10),
    descricao                     varchar(250),
    unidade_medida                varchar(6),
    codigo_ncm                    varchar(10),
    codigo_cest                   varchar(9),
    codigo_gtin                   varchar(14),
    cfop                          numeric NOT NULL,
    cst_icms                      varchar(3),
    quantidade                    numeric(15, 4) NOT NULL DEFAULT 0,
    valor_unitario                numeric(17, 6) NOT NULL DEFAULT 0,
    -- the line's total as the host keeps it, with the decimals of quantity times price beyond the
    -- cents: a file sums the stored totals (truncating the sum) or rounds each, by its layout
    total_item                    numeric(17, 4) NOT NULL DEFAULT 0,
    valor_desconto                numeric(15, 2) NOT NULL DEFAULT 0,
    valor_frete                   numeric(15, 2) NOT NULL DEFAULT 0,
    valor_seguro                  numeric(15, 2) NOT NULL DEFAULT 0,
    despesas_acessorias           numeric(15, 2) NOT NULL DEFAULT 0,
    valor_contabil                numeric(15, 2) NOT NULL DEFAULT 0,
    base_calculo_icms             numeric(15, 2) NOT NULL DEFAULT 0,
    aliquota_icms                 numeric(5, 2),
    valor_icms                    numeric(15, 2) NOT NULL DEFAULT 0,
    valor_icms_isentas            numeric(15, 2) NOT NULL DEFAULT 0,
    valor_icms_outras             numeric(15, 2) NOT NULL DEFAULT 0,
    valor_reducao_base_calculo    numeric(15, 2) NOT NULL DEFAULT 0,
    base_calculo_icms_st          numeric(15, 2) NOT NULL DEFAULT 0,
    aliquota_icms_st              numeric(5, 2),
    valor_icms_st                 numeric(15, 2) NOT NULL DEFAULT 0,
    cst_ipi                       varchar(2),
    base_calculo_ipi              numeric(15, 2) NOT NULL DEFAULT 0,
    aliquota_ipi                  numeric(5, 2),
    valor_ipi                     numeric(15, 2) NOT NULL DEFAULT 0,
    valor_ipi_isentas             numeric(15, 2) NOT NULL DEFAULT 0,
    valor_ipi_outras              numeric(15, 2) NOT NULL DEFAULT 0,
    cst_pis                       varchar(2),
    aliquota_pis                  numeric(7, 4),
    valor_pis                     numeric(15, 2) NOT NULL DEFAULT 0,
    cst_cofins                    varchar(2),
    aliquota_cofins               numeric(7, 4),
    valor_cofins                  numeric(15, 2) NOT NULL DEFAULT 0,
    -- incoming: the rate difference owed on goods for use or fixed assets from another state
    base_calculo_icms_diferencial numeric(15, 2) NOT NULL DEFAULT 0,
    aliquota_icms_diferencial     numeric(5, 2),
    diferencial_aliquota_icms     numeric(5, 2),
    valor_icms_diferencial        numeric(15, 2) NOT NULL DEFAULT 0,
    cod_ajuste_difal              varchar(10),
    -- outgoing to a consumer of another state: the shares of the two states and the poverty fund
    aliquota_interna_uf_destino   numeric(5, 2),
    valor_icms_inter_uf_destino   numeric(15, 2) NOT NULL DEFAULT 0,
    valor_icms_inter_uf_rem       numeric(15, 2) NOT NULL DEFAULT 0,
    valor_fcp_uf_destino          numeric(15, 2) NOT NULL DEFAULT 0,
    valor_combate_pobreza_total   numeric(15, 2) NOT NULL DEFAULT 0,
    valor_fundersul               numeric(15, 2) NOT NULL DEFAULT 0,
    -- exempted ICMS and the presumed credit the clerk codes in the invoice review
    base_calculo_desoneracao_icms numeric(15, 2) NOT NULL DEFAULT 0,
    aliquota_desoneracao_icms     numeric(5, 2),
    valor_desoneracao_icms        numeric(15, 2) NOT NULL DEFAULT 0,
    cod_ajuste_icms_desonerado    varchar(10),
    cod_ajuste_credito_presumido  varchar(10),
    cod_ajuste_presumido_apuracao varchar(10),
    id_historico_cred_presumido   numeric(10) REFERENCES norda_fis.historico_icms,
    base_credito_presumido        numeric(15, 2),
    aliquota_credito_presumido    numeric(5, 2),
    valor_credito_presumido       numeric(15, 2),
    gera_estorno_debito_indevido  numeric(1),
    valor_estorno_debito_indevido numeric(15, 2),
    cod_cta_item                  varchar(60),
    ind_mov                       numeric(1),
    conferido                     numeric(1) NOT NULL DEFAULT 0,
    conferido_icms                numeric(1),
    usuario_conferido             varchar(30),
    data_conferido                timestamp(0),
    CHECK (false) NO INHERIT
);

CREATE TABLE norda_ven.item_saida_produto () INHERITS (norda_nfe.item_nota);
CREATE TABLE norda_mat.item_nota_servico () INHERITS (norda_nfe.item_nota);
CREATE TABLE norda_mat.item_entrada () INHERITS (norda_nfe.item_nota);

-- Keys and references are not inherited: each item table gets its own.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['norda_ven.item_saida_produto', 'norda_mat.item_nota_servico', 'norda_mat.item_entrada'] LOOP
        EXECUTE format('ALTER TABLE %s ADD PRIMARY KEY (id_item_nota)', t);
        EXECUTE format('ALTER TABLE %s ADD FOREIGN KEY (id_nota_fiscal) REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE', t);
        EXECUTE format('ALTER TABLE %s ADD FOREIGN KEY (codigo_produto) REFERENCES norda_ven.produto', t);
        EXECUTE format('ALTER TABLE %s ADD FOREIGN KEY (codigo_material) REFERENCES norda_mat.material', t);
        EXECUTE format('ALTER TABLE %s ADD FOREIGN KEY (unidade_medida) REFERENCES norda_mat.unidade_medida', t);
        EXECUTE format('ALTER TABLE %s ADD FOREIGN KEY (cfop) REFERENCES norda_mat.natureza_operacao', t);
        EXECUTE format('CREATE INDEX ON %s (id_nota_fiscal)', t);
    END LOOP;
END;
$$;

-- Notes a return gives back: id_nota_fiscal returns the goods of id_nota_fiscal_devolvida.
CREATE TABLE norda_nfe.nota_fiscal_devolucao (
    id_nota_fiscal           numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    id_nota_fiscal_devolvida numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal,
    PRIMARY KEY (id_nota_fiscal, id_nota_fiscal_devolvida)
);

-- The fiscal-book observations of a note (C195, D195, 0460).
CREATE TABLE norda_fis.observacao_livro (
    id_observacao_livro numeric(10) PRIMARY KEY DEFAULT nextval('norda_fis.sq_observacao_livro'),
    id_nota_fiscal      numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    descricao           varchar(4000) NOT NULL
);
CREATE INDEX observacao_livro_nota ON norda_fis.observacao_livro (id_nota_fiscal);

-- Document adjustments an assessment computes per note, CFOP and CST (C197, D197; tipo_ajuste PC
-- presumed credit, EE electric energy, ...).
CREATE TABLE norda_nfe.nota_fiscal_ajuste (
    id_nota_fiscal_ajuste numeric(10) PRIMARY KEY DEFAULT nextval('norda_nfe.sq_nota_fiscal_ajuste'),
    id_apuracao_icms      numeric(10) REFERENCES norda_fis.apuracao_icms,
    id_nota_fiscal        numeric(10) NOT NULL REFERENCES norda_nfe.nota_fiscal ON DELETE CASCADE,
    id_observacao_livro   numeric(10) REFERENCES norda_fis.observacao_livro,
    cfop                  numeric,
    cst                   varchar(3),
    tipo_ajuste           varchar(2) NOT NULL,
    cod_ajuste            varchar(10),
    decricao              varchar(500),
    codigo_produto        varchar(20),
    aliquota_icms         numeric(5, 2),
    base_calculo_icms     numeric(15, 2),
    valor_icms            numeric(15, 2),
    outros_valores        numeric(15, 2)
);
CREATE INDEX nota_fiscal_ajuste_nota ON norda_nfe.nota_fiscal_ajuste (id_nota_fiscal);

-- The situation of a note from its stored facts (the views' SITUACAO_NFE, below); sources that read
-- the note table itself take it from here.
CREATE FUNCTION norda_nfe.situacao_nfe(n norda_nfe.nota_fiscal) RETURNS char(1)
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN n.codigo_status_sefaz IN (110, 301, 302, 303) THEN 'G'
               WHEN n.codigo_status_sefaz = 102 THEN 'I'
               WHEN n.cancelada = 1 OR n.codigo_status_sefaz IN (101, 135, 151, 155) THEN 'C'
               WHEN n.codigo_status_sefaz IN (100, 150) THEN 'A'
               WHEN n.modelo IN ('55', '57', '59', '63', '65', '66', '67') THEN 'D'
               ELSE 'N'
           END::char(1)
$$;

-- =============================================================================================
-- The item views. One row per item line, the note's columns repeated on each; a note without
-- lines (a voided number, a cancelled note typed without items) gives one row whose item columns
-- are null. Every derived column is computed once, in norda_fis.v_nota_item_icms; the two views
-- are its incoming and its outgoing half.
--
-- Derived columns:
--   SITUACAO_NFE  A authorised, C cancelled, G denied, I number voided (inutilizada), D electronic
--                 and not sent yet, N paper document in force; SITUACAO the same, under the name the
--                 declarations read
--   COD_SIT       the EFD's document situation: 00 regular, 01 regular booked late, 02 cancelled,
--                 03 cancelled booked late, 04 denied, 05 number voided, 06 complementary,
--                 07 complementary booked late, 08 issued under a special regime or specific rule
--   REGISTRO_EFD  the EFD record group of the model: C100 (01, 1B, 04, 55, 65 and any model the
--                 EFD has no group for), C400 (02, 2D, 2E), C500 (06, 28, 29, 66), C800 (59),
--                 D100 (07, 08, 8B, 09, 10, 11, 26, 27, 57, 63, 67), D500 (21, 22)
--   GERAREGISTROITEM 1 when the EFD lists the note's items (C170, C510, D510, C470): C100 notes but
--                 the NF-e and NFC-e the company issued itself (their items are in the document the
--                 tax authority holds); C500 and D500 documents the company issued; C400 coupons
--   COD_PART      the participant's code (the entity number) as text
--   TIPO_DOCUMENTO 0 incoming, 1 outgoing; SEQUENCIAL_NOTA the host's key of the note (its id here)
--   UF_EMPRESA    the company's state; CODIGO_MUNICIPIO the participant's IBGE city code
--   INCIDE_IPI    1 when the line states an IPI situation
--   REGISTRO_50 … REGISTRO_88: 1 when the line belongs to that Sintegra record (ICMS Agreement 57/95):
--     50 models 01, 1B, 04, 06, 55, and 21, 22 when received; 51 models 01, 1B, 55; 53 and 54 models
--     01, 1B, 04, 55; 61 models 02, 13, 14, 15, 16; 70 transport models 07, 08, 8B, 09, 10, 11, 26,
--     27, 57; 71 those the company issued; 75 lines of records 54 and 77; 76 and 77 models 21 and
--     22 the company issued; 85 and 86 exports (CFOP 7xxx); 88 the lines of record 50
--   TIPO_REGISTRO_54, _75, _88  C complementary note, E energy or communication (06, 21, 22),
--                 A fixed asset bought (CFOP 1406, 1551, 2406, 2551, 3551), L service line,
--                 R outgoing return of goods (88 only), I any other item
--   TIPO_REGISTRO_76, _77  1 model 22 (telecommunication), 0 model 21
CREATE VIEW norda_fis.v_nota_item_icms AS
SELECT n.*,
       n.id_nota_fiscal AS sequencial_nota,
       s.situacao_nfe,
       s.situacao_nfe AS situacao,
       CASE s.situacao_nfe
           WHEN 'C' THEN CASE WHEN n.escrituracao_extemporanea = 1 THEN '03' ELSE '02' END
           WHEN 'G' THEN '04'
           WHEN 'I' THEN '05'
           ELSE CASE WHEN n.regime_especial_norma_especifica = 1 THEN '08'
                     WHEN n.finalidade = 2 THEN CASE WHEN n.escrituracao_extemporanea = 1 THEN '07' ELSE '06' END
                     WHEN n.escrituracao_extemporanea = 1 THEN '01'
                     ELSE '00' END
       END::varchar(2) AS cod_sit,
       g.registro_efd,
       CASE
           WHEN g.registro_efd = 'C100' THEN CASE WHEN n.modelo IN ('55', '65') AND n.emitente = 0 THEN 0 ELSE 1 END
           WHEN g.registro_efd IN ('C500', 'D500') THEN CASE WHEN n.emitente = 0 THEN 1 ELSE 0 END
           WHEN g.registro_efd = 'C400' THEN 1
           ELSE 0
       END AS geraregistroitem,
       n.id_entidade::varchar(20) AS cod_part,
       en.nome, en.tipo_entidade, en.optante_simples, en.codigo_pais,
       ci.codigo_municipio_ibge AS codigo_municipio,
       emp.uf AS uf_empresa,
       i.id_item_nota, i.numero_item, i.codigo_produto, i.codigo_material, i.descricao, i.unidade_medida,
       i.codigo_ncm, i.codigo_cest, i.codigo_gtin, i.cfop, i.cst_icms, i.quantidade, i.valor_unitario,
       i.total_item, i.valor_desconto, i.valor_frete, i.valor_seguro, i.despesas_acessorias, i.valor_contabil,
       i.base_calculo_icms, i.aliquota_icms, i.valor_icms, i.valor_icms_isentas, i.valor_icms_outras,
       i.valor_reducao_base_calculo, i.base_calculo_icms_st, i.aliquota_icms_st, i.valor_icms_st, i.cst_ipi,
       i.base_calculo_ipi, i.aliquota_ipi, i.valor_ipi AS vlr_ipi_item, i.valor_ipi_isentas, i.valor_ipi_outras,
       i.cst_pis, i.aliquota_pis, i.valor_pis, i.cst_cofins, i.aliquota_cofins, i.valor_cofins,
       i.base_calculo_icms_diferencial, i.aliquota_icms_diferencial, i.diferencial_aliquota_icms,
       i.valor_icms_diferencial, i.cod_ajuste_difal, i.aliquota_interna_uf_destino, i.valor_icms_inter_uf_destino,
       i.valor_icms_inter_uf_rem, i.valor_fcp_uf_destino, i.valor_combate_pobreza_total, i.valor_fundersul,
       i.base_calculo_desoneracao_icms, i.aliquota_desoneracao_icms, i.valor_desoneracao_icms,
       i.cod_ajuste_icms_desonerado, i.cod_ajuste_credito_presumido, i.cod_ajuste_presumido_apuracao,
       i.id_historico_cred_presumido, i.base_credito_presumido, i.aliquota_credito_presumido,
       i.valor_credito_presumido, i.gera_estorno_debito_indevido, i.valor_estorno_debito_indevido,
       i.cod_cta_item, i.ind_mov, i.conferido, i.conferido_icms,
       CASE WHEN i.cst_ipi IS NOT NULL THEN 1 ELSE 0 END AS incide_ipi,
       CASE WHEN n.modelo IN ('01', '1B', '04', '06', '55') OR (n.modelo IN ('21', '22') AND n.emitente = 1)
            THEN 1 ELSE 0 END AS registro_50,
       CASE WHEN n.modelo IN ('01', '1B', '55') THEN 1 ELSE 0 END AS registro_51,
       CASE WHEN n.modelo IN ('01', '1B', '04', '55') THEN 1 ELSE 0 END AS registro_53,
       CASE WHEN n.modelo IN ('01', '1B', '04', '55') THEN 1 ELSE 0 END AS registro_54,
       CASE WHEN n.modelo IN ('02', '13', '14', '15', '16') THEN 1 ELSE 0 END AS registro_61,
       CASE WHEN g.transporte THEN 1 ELSE 0 END AS registro_70,
       CASE WHEN g.transporte AND n.emitente = 0 THEN 1 ELSE 0 END AS registro_71,
       CASE WHEN n.modelo IN ('01', '1B', '04', '55') OR (n.modelo IN ('21', '22') AND n.emitente = 0)
            THEN 1 ELSE 0 END AS registro_75,
       CASE WHEN n.modelo IN ('21', '22') AND n.emitente = 0 THEN 1 ELSE 0 END AS registro_76,
       CASE WHEN n.modelo IN ('21', '22') AND n.emitente = 0 THEN 1 ELSE 0 END AS registro_77,
       CASE WHEN n.tipo_documento = 1 AND i.cfop >= 7000 AND i.cfop < 8000 THEN 1 ELSE 0 END AS registro_85,
       CASE WHEN n.tipo_documento = 1 AND i.cfop >= 7000 AND i.cfop < 8000 THEN 1 ELSE 0 END AS registro_86,
       CASE WHEN n.modelo IN ('01', '1B', '04', '06', '55') OR (n.modelo IN ('21', '22') AND n.emitente = 1)
            THEN 1 ELSE 0 END AS registro_88,
       k.tipo_linha AS tipo_registro_54,
       k.tipo_linha AS tipo_registro_75,
       CASE WHEN n.modelo = '22' THEN 1 ELSE 0 END AS tipo_registro_76,
       CASE WHEN n.modelo = '22' THEN 1 ELSE 0 END AS tipo_registro_77,
       CASE WHEN n.tipo_documento = 1 AND n.finalidade = 4 AND k.tipo_linha = 'I' THEN 'R'
            ELSE k.tipo_linha END::char(1) AS tipo_registro_88,
       -- The PGVAT file's document type: 31 an NF-e, 32 a CT-e, any other model its own code.
       CASE n.modelo WHEN '55' THEN '31' WHEN '57' THEN '32' ELSE n.modelo END::varchar(2) AS codigo_chave
  FROM norda_nfe.nota_fiscal n
  JOIN norda_fis.empresa emp ON emp.codigo_empresa = n.codigo_empresa
  LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade
  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade
  LEFT JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal
  CROSS JOIN LATERAL (SELECT norda_nfe.situacao_nfe(n)::char(1) AS situacao_nfe) s
  CROSS JOIN LATERAL (
      SELECT CASE
                 WHEN n.modelo IN ('02', '2D', '2E') THEN 'C400'
                 WHEN n.modelo IN ('06', '28', '29', '66') THEN 'C500'
                 WHEN n.modelo = '59' THEN 'C800'
                 WHEN n.modelo IN ('07', '08', '8B', '09', '10', '11', '26', '27', '57', '63', '67') THEN 'D100'
                 WHEN n.modelo IN ('21', '22') THEN 'D500'
                 ELSE 'C100'
             END::varchar(4) AS registro_efd,
             n.modelo IN ('07', '08', '8B', '09', '10', '11', '26', '27', '57') AS transporte) g
  CROSS JOIN LATERAL (
      SELECT CASE
                 WHEN n.finalidade = 2 THEN 'C'
                 WHEN n.modelo IN ('06', '21', '22') THEN 'E'
                 WHEN i.cfop IN (1406, 1551, 2406, 2551, 3551) THEN 'A'
                 WHEN i.tableoid = 'norda_mat.item_nota_servico'::regclass THEN 'L'
                 ELSE 'I'
             END::char(1) AS tipo_linha) k;

-- Outgoing notes; the poverty-fund total also under the name the outgoing sources use.
CREATE VIEW norda_fis.v_nota_saida_icms AS
SELECT v.*, v.valor_combate_pobreza_total AS vlr_combate_pobreza_tot
  FROM norda_fis.v_nota_item_icms v
 WHERE v.tipo_documento = 1;

CREATE VIEW norda_fis.v_nota_entrada_icms AS
SELECT v.*
  FROM norda_fis.v_nota_item_icms v
 WHERE v.tipo_documento = 0;
