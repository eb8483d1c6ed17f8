-- An export in each December of 2016 to 2020 of the Mato Grosso do Sul company, which block 1 of the
-- files of 2.0.18 to 3.0.3 reports (1100 and 1105): the month's first sale of goods billed on a
-- finished order to China, one invoice shipped on the 18th (bill of lading and export registration
-- of that day, a declaration of type 0) and one container of the company's own goods. The sale is one
-- of the month's own documents, so the run assesses it with them (90_apurar_fechar.sql).
INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais)
SELECT 200 + a - 2015,
       (SELECT min(v.id_nota_fiscal) FROM norda_fis.v_nota_saida_icms v
         WHERE v.codigo_empresa = 1 AND v.registro_efd = 'C100' AND v.modelo = '55' AND v.cod_sit = '00'
           AND v.codigo_produto IS NOT NULL
           AND v.data_emissao >= make_date(a, 12, 1) AND v.data_emissao < make_date(a, 12, 18)),
       'F', 160
  FROM generate_series(2016, 2020) AS a;

INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_declaracao_exp, data_bl,
                               data_averbacao_sd, numero_bl, tipo_declaracao_exp, data_declaracao_exp, id_ordem_venda)
SELECT 200 + a - 2015, 1, right(CAST(a AS text), 2) || '/1218' || (a - 2015) || '00-001',
       right(CAST(a AS text), 1) || '21218' || (a - 2015) || '00', make_date(a, 12, 18), make_date(a, 12, 18),
       'BL-' || a || '1218', 0, make_date(a, 12, 16), 200 + a - 2015
  FROM generate_series(2016, 2020) AS a;

INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao, exportacao_indireta,
                                 codigo_fornecedor_ind)
SELECT 200 + a - 2015, 200 + a - 2015, 200 + a - 2015, 'F', 0, NULL
  FROM generate_series(2016, 2020) AS a;
