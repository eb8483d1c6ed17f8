-- What the assessment run of the demo months computes beyond the notes: the Mato Grosso do Sul
-- group's presumed credit on its sales of meat within the state, its FEEF (10% of that credit) and
-- FUNDERSUL (0.5% of the accounting value of its sales of production) contributions, the payment
-- codes of DIFAL and FUNDERSUL, and a note of December 2024 typed and never sent.
INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno, extra_apuracao,
                                      efd_gia)
VALUES (30, 'FEEF - FUNDO ESTADUAL DE EQUILIBRIO FISCAL', 'MS050001', 'D', 0, 1, 0),
       (31, 'FUNDERSUL - FUNDO DE DESENVOLVIMENTO DO SISTEMA RODOVIARIO', 'MS050002', 'D', 0, 1, 1);
INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao)
VALUES (3, '006', 'ICMS DEVIDO POR SUBSTITUICAO TRIBUTARIA'),
       (90, '090', 'OUTRAS OBRIGACOES DO ICMS');

INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_feef, id_historico_feef, aliquota_fundersul,
                                        id_historico_fundersul, id_tabela_obrigacao_fundersul, codigo_receita_fundersul,
                                        codigo_receita_difal, id_tabela_obrigacao_difal)
VALUES (1, 10, 30, 0.5, 31, 90, '910', '100102', 2),
       (2, 10, 30, 0.5, 31, 90, '910', '100102', 2);
INSERT INTO norda_fis.parametro_livros_cfop_fundersul (codigo_empresa, cfop)
VALUES (1, 5101), (1, 6101), (2, 5101), (2, 6101);

-- Presumed credit of 7% on the ICMS base of every sale of production within the state.
UPDATE norda_ven.item_saida_produto i
   SET id_historico_cred_presumido = 11, aliquota_credito_presumido = 7, base_credito_presumido = i.base_calculo_icms,
       valor_credito_presumido = round(i.base_calculo_icms * 0.07, 2), cod_ajuste_credito_presumido = 'MS10000001'
  FROM norda_nfe.nota_fiscal n
 WHERE n.id_nota_fiscal = i.id_nota_fiscal AND n.codigo_empresa IN (1, 2) AND i.cfop = 5101;
UPDATE norda_fis.apuracao_icms SET saida_credito_registro_e110 = 1 WHERE codigo_empresa IN (1, 2);
-- The notes carry it as a document adjustment (C197), under their observation in the books (C195).
INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
SELECT DISTINCT n.id_nota_fiscal, 'CREDITO PRESUMIDO DE 7% NAS SAIDAS INTERNAS DE CARNE'
  FROM norda_nfe.nota_fiscal n
  JOIN norda_ven.item_saida_produto i ON i.id_nota_fiscal = n.id_nota_fiscal
 WHERE n.codigo_empresa IN (1, 2) AND i.valor_credito_presumido > 0
   AND NOT EXISTS (SELECT 1 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = n.id_nota_fiscal)
 ORDER BY n.id_nota_fiscal;

-- December's fifth sale of the main establishment was typed and not sent yet.
UPDATE norda_nfe.nota_fiscal n
   SET codigo_status_sefaz = NULL
 WHERE n.id_nota_fiscal = (SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal
                            WHERE codigo_empresa = 1 AND tipo_documento = 1 AND modelo = '55'
                              AND codigo_status_sefaz = 100
                              AND data_emissao >= '2024-12-01' AND data_emissao < '2025-01-01'
                            ORDER BY id_nota_fiscal OFFSET 4 LIMIT 1);
