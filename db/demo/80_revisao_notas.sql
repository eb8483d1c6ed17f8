-- The invoice review's cases in the demo months. In the Mato Grosso do Sul group's December: a sale
-- line exempted from ICMS with its exemption coded, and the month's returns of sales with the
-- presumed credit they give back coded (the assessment's "Devoluções de Saída" options are on). In
-- São Paulo: the adjustment codes of the CAT 66/2018 comparison, and in December a sale issued on
-- the 30th that leaves on 2 January (the GIA's December, the C190's January) and one issued on 29
-- November that left on 2 December (the other way round).

-- The third line of December's first NF-e of production sold within the state (as the review lists
-- them): exempt, its ICMS given up (17% of the line) coded for C197; an exempt line earns no
-- presumed credit.
UPDATE norda_ven.item_saida_produto i
   SET cst_icms = '040', base_calculo_icms = 0, aliquota_icms = NULL, valor_icms = 0,
       valor_icms_isentas = i.total_item, base_calculo_desoneracao_icms = i.total_item,
       aliquota_desoneracao_icms = 17, valor_desoneracao_icms = round(i.total_item * 0.17, 2),
       cod_ajuste_icms_desonerado = 'MS40000001', id_historico_cred_presumido = NULL,
       cod_ajuste_credito_presumido = NULL, aliquota_credito_presumido = NULL, base_credito_presumido = NULL,
       valor_credito_presumido = NULL
 WHERE i.id_item_nota = (SELECT l.id_item_nota
                           FROM norda_ven.item_saida_produto l
                           JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = l.id_nota_fiscal
                          WHERE n.codigo_empresa = 1 AND n.modelo = '55' AND l.cfop = 5101
                            AND n.data_emissao >= '2024-12-01' AND n.data_emissao < '2025-01-01'
                          ORDER BY n.data_emissao, n.documento, n.serie, l.numero_item OFFSET 2 LIMIT 1);

-- December's returns of sales: the 7% presumed credit of their lines goes back ("Outros Débitos"
-- under the history of returns).
UPDATE norda_mat.item_entrada i
   SET id_historico_cred_presumido = 10, cod_ajuste_presumido_apuracao = 'MS000001',
       aliquota_credito_presumido = 7, base_credito_presumido = i.base_calculo_icms,
       valor_credito_presumido = round(i.base_calculo_icms * 0.07, 2)
  FROM norda_nfe.nota_fiscal n
 WHERE n.id_nota_fiscal = i.id_nota_fiscal AND n.codigo_empresa IN (1, 2) AND n.finalidade = 4
   AND n.data_saida_entrada >= '2024-12-01' AND n.data_saida_entrada < '2025-01-01';

-- The codes São Paulo's C197/D197 take for the comparison's differences, by CST and kind.
INSERT INTO norda_fis.portaria_cat66_codigo (cst, tipo_nota, cod_ajuste, descricao)
VALUES ('000', 'S', 'SP90090104', 'DIFERENCA ENTRE GIA E C190 - SAIDAS TRIBUTADAS'),
       ('010', 'S', 'SP90090104', 'DIFERENCA ENTRE GIA E C190 - SAIDAS COM ST'),
       ('040', 'S', 'SP90090104', 'DIFERENCA ENTRE GIA E C190 - SAIDAS ISENTAS'),
       ('000', 'E', 'SP90090104', 'DIFERENCA ENTRE GIA E C190 - ENTRADAS TRIBUTADAS'),
       ('060', 'E', 'SP90090278', 'DIFERENCA ENTRE GIA E C190 - ICMS ST SUBSTITUIDO');

-- Two copies of December's first authorised sale of São Paulo, at the month's edges.
WITH origem AS (
    SELECT n AS o FROM norda_nfe.nota_fiscal n
     WHERE n.codigo_empresa = 3 AND n.tipo_documento = 1 AND n.modelo = '55' AND n.codigo_status_sefaz = 100
       AND n.data_emissao >= '2024-12-01' AND n.data_emissao < '2025-01-01'
     ORDER BY n.id_nota_fiscal LIMIT 1
), copias AS (
    SELECT r.o, nextval('norda_nfe.sq_nota_fiscal') AS id, c.numero, c.emissao, c.saida
      FROM origem r
     CROSS JOIN (VALUES ('900001', timestamp '2024-12-30 16:40', timestamp '2025-01-02 07:10'),
                        ('900002', timestamp '2024-11-29 17:20', timestamp '2024-12-02 06:50')) c (numero, emissao, saida)
), notas AS (
    INSERT INTO norda_nfe.nota_fiscal
    SELECT (jsonb_populate_record(c.o, jsonb_build_object(
               'id_nota_fiscal', c.id, 'documento', c.numero, 'data_emissao', c.emissao, 'data_saida_entrada', c.saida,
               'chave_acesso', demo.chave_acesso('SP', c.emissao, e.cgc, '55', (c.o).serie, c.numero)))).*
      FROM copias c
      JOIN norda_fis.empresa e ON e.codigo_empresa = 3
    RETURNING id_nota_fiscal
)
INSERT INTO norda_ven.item_saida_produto
SELECT (jsonb_populate_record(i, jsonb_build_object('id_item_nota', nextval('norda_nfe.sq_item_nota'),
                                                    'id_nota_fiscal', c.id))).*
  FROM copias c
  JOIN norda_ven.item_saida_produto i ON i.id_nota_fiscal = (c.o).id_nota_fiscal
 WHERE EXISTS (SELECT 1 FROM notas);
