-- The documents of December 2009 and December 2010 of the Mato Grosso do Sul group: months of
-- layouts 002 and 003, whose EFD files list both establishments (companies 1 and 2) in one file, as
-- 2011's does. Their assessments follow when the later months are assessed and closed
-- (92_meses_2009_2010.sql); these load after the later months' documents, so theirs keep the
-- numbers they had.
--
-- The documents come from the month generator, made as those years had them: as in 2011, and
-- besides:
--   - the carriers' bills are the paper bill of road freight (model 08, without access key): the
--     electronic one was only starting then, for a few carriers;
--   - the diesel bought is the common one (the low-sulphur S10 came in 2013);
--   - the notes of suppliers and customers carry the texts those years' files declare: some
--     purchases and the electricity bills a text for the tax authority, each return of a sale the
--     number and day of the note it gives back.
-- December 2010 also has the inventory the clerk stored for company 1, the header company of the
-- file, at the base date of the 31st.
SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2009-12-01', 90) g;
SELECT sum(g.itens) FROM demo.gera_mes(2, DATE '2009-12-01', 45) g;
SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2010-12-01', 85) g;
SELECT sum(g.itens) FROM demo.gera_mes(2, DATE '2010-12-01', 40) g;

CREATE TEMP TABLE notas_2009_2010 ON COMMIT DROP AS
SELECT n.id_nota_fiscal, n.tipo_documento, n.modelo, n.finalidade
  FROM norda_nfe.nota_fiscal n
 WHERE n.codigo_empresa IN (1, 2)
   AND (CASE n.tipo_documento WHEN 1 THEN n.data_emissao ELSE n.data_saida_entrada END
            BETWEEN TIMESTAMP '2009-12-01' AND TIMESTAMP '2009-12-31 23:59:59'
        OR CASE n.tipo_documento WHEN 1 THEN n.data_emissao ELSE n.data_saida_entrada END
            BETWEEN TIMESTAMP '2010-12-01' AND TIMESTAMP '2010-12-31 23:59:59');

-- The carriers' paper bills, and the category they are booked under: the freight on purchases as
-- the electronic bill's category has it, of model 08.
UPDATE norda_nfe.nota_fiscal n
   SET modelo = '08', especie = 'CTRC', chave_acesso = NULL, codigo_status_sefaz = NULL
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND n.modelo = '57';
CREATE TEMP TABLE categoria_ctrc ON COMMIT DROP AS
SELECT * FROM norda_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = 4;
UPDATE categoria_ctrc
   SET sequencial_categoria_entrada = 7, descricao = 'FRETE SOBRE COMPRAS (CTRC)',
       id_modelo_documento_efd = (SELECT id_modelo_documento_efd FROM norda_fis.modelo_documento_efd
                                   WHERE codigo = '08');
INSERT INTO norda_mat.categoria_nota_entrada SELECT * FROM categoria_ctrc;

-- The common diesel of those years: the S10 material's copy under a code of its own.
CREATE TEMP TABLE material_diesel ON COMMIT DROP AS
SELECT * FROM norda_mat.material WHERE codigo_material = 7013;
UPDATE material_diesel SET codigo_material = 7016, nome = 'OLEO DIESEL';
INSERT INTO norda_mat.material SELECT * FROM material_diesel;
UPDATE norda_mat.item_entrada i
   SET codigo_material = 7016, descricao = 'OLEO DIESEL'
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = i.id_nota_fiscal AND i.codigo_material = 7013;

-- The texts for the tax authority: the purchases of goods from suppliers of other states, issued
-- under their state's rules, and the electricity bills. Each return of a sale names the note it
-- gives back.
UPDATE norda_nfe.nota_fiscal n
   SET informacoes_adicionais_fisco = 'DOCUMENTO EMITIDO NOS TERMOS DO RICMS/' || n.uf
  FROM notas_2009_2010 t, norda_fis.empresa e
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND e.codigo_empresa = n.codigo_empresa AND n.tipo_documento = 0
   AND n.emitente = 1 AND n.modelo = '55' AND n.finalidade = 1 AND n.uf <> e.uf;
UPDATE norda_nfe.nota_fiscal n
   SET informacoes_adicionais_fisco = 'FORNECIMENTO DE ENERGIA ELETRICA A ESTABELECIMENTO INDUSTRIAL'
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND n.modelo = '06';
UPDATE norda_nfe.nota_fiscal n
   SET observacoes = 'DEVOLUCAO DA NF ' || o.documento || ' DE ' || to_char(o.data_emissao, 'DD/MM/YYYY')
  FROM notas_2009_2010 t
  JOIN norda_nfe.nota_fiscal_devolucao d ON d.id_nota_fiscal = t.id_nota_fiscal
  JOIN norda_nfe.nota_fiscal o ON o.id_nota_fiscal = d.id_nota_fiscal_devolvida
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND n.tipo_documento = 0;

-- The switches of the records only those years' files write: the observations of the books
-- (0460) of the sales, purchases and returns, and the last entry of goods under substitution (C176)
-- of the sales of production, the ones that carry ICMS-ST.
UPDATE norda_ven.categoria_pedido SET efd_registro0460 = 1 WHERE sequencial_categoria_pedido IN (1, 3);
UPDATE norda_ven.categoria_pedido SET efd_registroc176 = 1 WHERE sequencial_categoria_pedido = 1;
UPDATE norda_mat.categoria_nota_entrada SET efd_registro0460 = 1 WHERE sequencial_categoria_entrada IN (1, 6);

-- As in 2011 (89_z_mes_2011.sql): consumers bought on the paper note of model 02, a sale to a
-- consumer of another state paid the whole ICMS to the company's state, each note gets the category
-- of its kind (a carrier's paper bill the one of model 08), and each note its entry or exit in the
-- books (a purchase booked the day it arrived) and its ICMS rows, one per CFOP and rate of its lines:
-- taxed where the lines carry ICMS, else other.
UPDATE norda_nfe.nota_fiscal n
   SET modelo = '02', especie = 'NFVC', chave_acesso = NULL, codigo_status_sefaz = NULL
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND t.modelo = '65';
UPDATE norda_ven.item_saida_produto i
   SET aliquota_interna_uf_destino = NULL, valor_icms_inter_uf_destino = 0, valor_icms_inter_uf_rem = 0,
       valor_fcp_uf_destino = 0, valor_combate_pobreza_total = 0
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = i.id_nota_fiscal AND i.cfop = 6107;
UPDATE norda_nfe.nota_fiscal n
   SET observacoes = NULL
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND n.observacoes LIKE '%EC 87/2015%';

UPDATE norda_nfe.nota_fiscal n
   SET sequencial_categoria_pedido = CASE WHEN t.modelo = '65' THEN 2 WHEN t.finalidade = 4 THEN 3 ELSE 1 END
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND t.tipo_documento = 1;
UPDATE norda_nfe.nota_fiscal n
   SET sequencial_categoria_entrada = CASE t.modelo WHEN '06' THEN 3 WHEN '57' THEN 7
                                                    ELSE CASE WHEN t.finalidade = 4 THEN 6 ELSE 1 END END
  FROM notas_2009_2010 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND t.tipo_documento = 0;

INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)
SELECT n.id_nota_fiscal, n.data_saida_entrada
  FROM norda_nfe.nota_fiscal n JOIN notas_2009_2010 t USING (id_nota_fiscal)
 WHERE t.tipo_documento = 0
 ORDER BY n.id_nota_fiscal;
INSERT INTO norda_mat.nota_saida (id_nota_fiscal)
SELECT t.id_nota_fiscal FROM notas_2009_2010 t WHERE t.tipo_documento = 1 ORDER BY t.id_nota_fiscal;
INSERT INTO norda_mat.tributacao_entrada (sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,
                                          codigo_natureza_operacao, aliquota, base_calculo, imposto_creditado)
SELECT i.id_nota_fiscal, 1, CASE WHEN sum(i.valor_icms) > 0 THEN 1 ELSE 3 END, i.cfop, i.aliquota_icms,
       sum(i.base_calculo_icms), sum(i.valor_icms)
  FROM norda_mat.item_entrada i JOIN notas_2009_2010 t USING (id_nota_fiscal)
 GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms
 ORDER BY i.id_nota_fiscal, i.cfop, i.aliquota_icms;
INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, codigo_tipo_tributacao,
                                        codigo_natureza_operacao, aliquota, base_calculo, imposto_debitado)
SELECT i.id_nota_fiscal, 1, CASE WHEN sum(i.valor_icms) > 0 THEN 1 ELSE 3 END, i.cfop, i.aliquota_icms,
       sum(i.base_calculo_icms), sum(i.valor_icms)
  FROM norda_ven.item_saida_produto i JOIN notas_2009_2010 t USING (id_nota_fiscal)
 GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms
 ORDER BY i.id_nota_fiscal, i.cfop, i.aliquota_icms;

-- The fiscal years 2009 and 2010 of both establishments, with the accountant and office of 2011.
CREATE TEMP TABLE exercicio_2009_2010 ON COMMIT DROP AS
SELECT a AS ano, e.*
  FROM norda_fis.configuracao_exercicio e CROSS JOIN generate_series(2009, 2010) AS a
 WHERE e.exercicio = 2011 AND e.codigo_empresa IN (1, 2);
UPDATE exercicio_2009_2010 SET exercicio = ano, data_inicio = make_date(ano, 1, 1), data_final = make_date(ano, 12, 31);
ALTER TABLE exercicio_2009_2010 DROP COLUMN ano;
INSERT INTO norda_fis.configuracao_exercicio
SELECT * FROM exercicio_2009_2010 ORDER BY exercicio, codigo_empresa;

-- The inventory of company 1 stored for December 2010 at the base date of the 31st: the beef in its
-- cold rooms and the salt, as counted and priced, each item total its quantity times its value.
INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base, cod_item,
                                      descricao, unid, qtd, vl_unit, vl_item)
SELECT nextval('norda_fis.sq_inventario_efd'), '1', TIMESTAMP '2010-12-01', TIMESTAMP '2010-12-31',
       TIMESTAMP '2010-12-31', s.cod_item, s.descricao, s.unid, s.qtd, s.vl_unit, s.qtd * s.vl_unit
  FROM (SELECT 'P' || p.codigo_produto AS cod_item, p.descricao, m.unidade_medida AS unid, c.qtd, c.vl_unit
          FROM (VALUES (7001, 1215.350, 19.874210), (7002, 402.800, 30.115400), (7003, 668.125, 22.640000),
                       (7004, 1390.000, 11.208750), (7005, 851.600, 16.903300)) AS c(material, qtd, vl_unit)
          JOIN norda_mat.material m ON m.codigo_material = c.material
          JOIN norda_ven.produto p ON p.codigo_material = m.codigo_material AND p.principal = 1
        UNION ALL
        SELECT 'M' || m.codigo_material, m.nome, m.unidade_medida, 285.000, 1.180000
          FROM norda_mat.material m WHERE m.codigo_material = 7012) s
 ORDER BY s.cod_item;
