-- The notes booked late in the month the demo exports (November 2024): the plant's first NF-e of the
-- month sold within the state, authorised, with ICMS, is booked after its month (COD_SIT 01), and so
-- is the complementary note of its price issued two days later (COD_SIT 07). The run counts their
-- ICMS as a special debit, not among the month's debits; the EFD file puts it in E110's DEB_ESP and
-- pays it with an E116 line of its own.
SELECT demo.complementar_extemporanea(demo.venda_extemporanea(1, DATE '2024-11-01'));

-- The month's last sale carries a CAT 66 adjustment of the special-debit type (C197 code MS70000009,
-- third character 7): the run counts it in DEB_ESP, outside the balance, and the file pays it with an
-- E116 line of other obligations.
WITH n AS (
    SELECT max(id_nota_fiscal) AS id_nota_fiscal
      FROM norda_nfe.nota_fiscal
     WHERE codigo_empresa = 1 AND tipo_documento = 1 AND modelo = '55' AND finalidade = 1 AND cancelada = 0
       AND codigo_status_sefaz = 100 AND escrituracao_extemporanea = 0
       AND data_emissao >= '2024-11-01' AND data_emissao < '2024-12-01'
), o AS (
    INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
    SELECT n.id_nota_fiscal, 'Portaria CAT 66/2018 - debito especial' FROM n
    RETURNING id_observacao_livro, id_nota_fiscal
)
INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,
                                          cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms,
                                          outros_valores)
SELECT a.id_apuracao_icms, o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS70000009', 'CAT 66 DEBITO ESPECIAL',
       12, 2603.75, 312.45, 0
  FROM o
  JOIN norda_fis.apuracao_icms a ON a.codigo_empresa = 1 AND a.tipo = 'P' AND a.data_inicial = '2024-11-01';
