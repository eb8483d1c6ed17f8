-- The adjustment entries behind the figures of the Mato Grosso do Sul company's open December 2024:
-- a code of every kind (with the reimbursement sub-items 2.18, 2.10, 7.01, 2.20 and 7.03, one with
-- a process and a document of its own) and an entry under each ICMS and IPI figure.
INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, descricao_fundamentacao_legal,
                                      tipo, estorno, extra_apuracao, efd_gia)
VALUES (40, 'RESSARCIMENTO - SAIDAS PARA OUTRO ESTADO', '2.18', 'ART. 269 DO RICMS/MS', 'D', 0, 0, 1),
       (41, 'RESSARCIMENTO - ST SUBSTITUIDO', '2.10', 'ART. 270 DO RICMS/MS', 'D', 0, 0, 1),
       (42, 'DEDUCAO - RESSARCIMENTO ST', '7.01', 'ART. 271 DO RICMS/MS', 'E', 0, 0, 1),
       (43, 'ESTORNO DE DEBITO - AUTORIZACAO', '2.20', 'ART. 272 DO RICMS/MS', 'D', 1, 0, 1),
       (44, 'DEDUCAO - PROGRAMA ESTADUAL', '7.03', 'LEI 93/2001', 'E', 0, 0, 1),
       (45, 'ESTORNO DE CREDITO - PERDAS', NULL, 'ART. 78 DO RICMS/MS', 'C', 1, 0, 1),
       (46, 'OUTROS CREDITOS - ATIVO IMOBILIZADO', NULL, 'ART. 81 DO RICMS/MS', 'C', 0, 0, 1),
       (47, 'ICMS RECOLHIDO EM GUIA PROPRIA', NULL, 'ART. 90 DO RICMS/MS', 'D', 0, 1, 1);
-- Each with its code of the federal table of IPI adjustments (199 other debits, 019 other presumed
-- credits), which E530 writes.
INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, descricao_fundamentacao_legal, tipo, estorno,
                                     codigo_ajuste)
VALUES (40, 'OUTROS DEBITOS DO IPI', 'ART. 225 DO RIPI', 'D', 0, '199'),
       (41, 'CREDITO PRESUMIDO DO IPI', 'ART. 241 DO RIPI', 'C', 0, '019');

INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor,
                                          observacao, origem, codigo_ajuste)
SELECT nextval('norda_fis.sq_apuracao_icms_item'), a.id_apuracao_icms, h.id, h.valor, h.obs, 'M', h.ajuste
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (40, 1850.00, 'Saídas de carne para SP em dezembro', 'MS020018'),
                    (41, 620.40, 'Substituído: frigorífico de Dourados', 'MS020010'),
                    (45, 310.00, 'Perda de estoque em câmara fria', 'MS010001'),
                    (46, 980.00, '1/48 do ativo imobilizado', 'MS020002'),
                    (43, 150.00, 'Autorização SEFAZ 2024/0091', 'MS030020'),
                    (42, 400.00, 'Ressarcimento compensado', 'MS040701'),
                    (44, 75.00, 'Programa estadual de incentivo', 'MS040703'),
                    (47, 120.00, 'Guia recolhida em 12/12/2024', 'MS050001')) h (id, valor, obs, ajuste)
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01'
 ORDER BY h.id;
INSERT INTO norda_fis.ressarcimento (id_apuracao_icms_item, tipo_tabela, ie, valor)
SELECT i.id_apuracao_icms_item, 'Q25', '283.746.157.000', 1850.00
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01' AND i.id_historico_icms = 40;
INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item,
                                                     documento_arrecadacao, numero_processo, origem_processo, descricao)
SELECT nextval('norda_fis.sq_hist_icms_inf_adicional'), i.id_apuracao_icms_item, NULL, '2024.0815-7', '0',
       'Pedido de ressarcimento de ICMS retido'
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01' AND i.id_historico_icms = 40;
INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item, id_entidade_emitente,
                                          numero_documento, tipo, serie, emissao, modelo)
SELECT nextval('norda_fis.sq_hist_icms_docs'), i.id_apuracao_icms_item, 900, 4512, 'S', '1', DATE '2024-12-06', 24
  FROM norda_fis.apuracao_icms_item i
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01' AND i.id_historico_icms = 40;
INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, data_final, ano, mes)
SELECT a.id_apuracao_icms, a.codigo_empresa, a.data_inicial, a.data_final, a.ano, a.mes
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01'
ON CONFLICT DO NOTHING;
INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor, observacao)
SELECT nextval('norda_fis.sq_apuracao_ipi_item'), a.id_apuracao_icms, h.id, h.valor, h.obs
  FROM norda_fis.apuracao_icms a
 CROSS JOIN (VALUES (40, 210.00, 'Diferença de IPI de novembro'), (41, 95.50, 'Crédito presumido do trimestre')) h (id, valor, obs)
 WHERE a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01'
 ORDER BY h.id;
INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material, valor_ajuste)
SELECT nextval('norda_fis.sq_hist_icms_doc_itens'), d.id_historico_icms_doc, m.codigo_material, 1850.00
  FROM norda_fis.historico_icms_doc d
 CROSS JOIN (SELECT min(codigo_material) AS codigo_material FROM norda_mat.material WHERE situacao <> 'B') m;

-- The month's first sale carries a presumed credit (CAT 66) in its observation: a document
-- adjustment (C197) that "Outros Créditos" of ICMS counts beside the entry above, and that its
-- "Detalhes" list shows as a row of the document's.
WITH n AS (
    SELECT min(id_nota_fiscal) AS id_nota_fiscal
      FROM norda_nfe.nota_fiscal
     WHERE codigo_empresa = 1 AND tipo_documento = 1 AND modelo = '55'
       AND data_saida_entrada >= '2024-12-01' AND data_saida_entrada < '2025-01-01'
), o AS (
    INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
    SELECT n.id_nota_fiscal, 'Portaria CAT 66/2018 - credito do frete' FROM n
    RETURNING id_observacao_livro, id_nota_fiscal
)
INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,
                                          cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms,
                                          outros_valores)
SELECT a.id_apuracao_icms, o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS10990001', 'CAT 66 CREDITO DO FRETE',
       12, 1500.00, 180.00, 0
  FROM o
  JOIN norda_fis.apuracao_icms a ON a.codigo_empresa = 1 AND a.data_inicial = '2024-12-01';
