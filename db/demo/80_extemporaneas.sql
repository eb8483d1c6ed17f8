-- A sale booked late in the month the demo exports (November 2024): the plant's first NF-e of the
-- month sold within the state, authorised, with ICMS, is booked after its month (COD_SIT 01). The run counts its
-- ICMS as a special debit, not among the month's debits; the EFD file puts it in E110's DEB_ESP and
-- pays it with an E116 line of its own.
UPDATE norda_nfe.nota_fiscal n
   SET escrituracao_extemporanea = 1
 WHERE n.id_nota_fiscal = (SELECT s.id_nota_fiscal
                             FROM norda_nfe.nota_fiscal s
                             JOIN norda_fis.v_nota_item_icms v ON v.id_nota_fiscal = s.id_nota_fiscal
                            WHERE s.codigo_empresa = 1 AND s.tipo_documento = 1 AND s.modelo = '55'
                              AND s.finalidade = 1 AND v.cod_sit = '00' AND v.cfop BETWEEN 5000 AND 5999
                              AND s.data_emissao >= timestamp '2024-11-01' AND s.data_emissao < timestamp '2024-12-01'
                            GROUP BY s.id_nota_fiscal
                           HAVING sum(v.valor_icms) > 0
                            ORDER BY s.id_nota_fiscal
                            LIMIT 1);
