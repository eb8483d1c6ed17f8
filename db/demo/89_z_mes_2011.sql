-- December 2011 of the Mato Grosso do Sul group: a month of layout 004, whose EFD file lists both
-- establishments (companies 1 and 2) in one file. The group's one assessment is company 1's; the run
-- assesses and closes it with the group's other months (90_apurar_fechar.sql), and the states' ICMS-ST
-- assessments of the month follow from it (91_st_2011.sql). Its documents come from the month
-- generator, made as 2011 had them: the sales to consumers on paper notes of model 02 and no
-- sharing of the ICMS with the consumer's state. The 2011 file picks notes by the switches of their
-- categories, so each note gets the category of its kind, and each note its entry or exit in the
-- books with its ICMS rows. Only December 2010 and 2009 are older, so the assessment list shows it
-- before them; it loads after the later months, so theirs keep the numbers they had.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, gera_bloco_1400, gera_bloco_k,
    gera_registro_c197, saida_credito_registro_e110, saida_registro_e111, devolucao_saida_debito_e110,
    devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', DATE '2011-12-01', DATE '2011-12-31', 2011, 12, 0,
        0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
        1, '310', DATE '2012-01-10', 0, 0,
        0, 1, 0, 1, 0, 1, 10);

SELECT sum(g.itens) FROM demo.gera_mes(1, DATE '2011-12-01', 80) g;
SELECT sum(g.itens) FROM demo.gera_mes(2, DATE '2011-12-01', 40) g;

CREATE TEMP TABLE notas_2011 ON COMMIT DROP AS
SELECT n.id_nota_fiscal, n.tipo_documento, n.modelo, n.finalidade
  FROM norda_nfe.nota_fiscal n
 WHERE n.codigo_empresa IN (1, 2)
   AND CASE n.tipo_documento WHEN 1 THEN n.data_emissao ELSE n.data_saida_entrada END
       BETWEEN TIMESTAMP '2011-12-01' AND TIMESTAMP '2011-12-31 23:59:59';

-- Consumers bought on the paper note of model 02, which the tax authority never sees.
UPDATE norda_nfe.nota_fiscal n
   SET modelo = '02', especie = 'NFVC', chave_acesso = NULL, codigo_status_sefaz = NULL
  FROM notas_2011 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND t.modelo = '65';

-- The categories of the month's notes and the records of the 2011 file each feeds.
INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd)
VALUES (1, 'VENDA DE PRODUCAO', 24), (2, 'VENDA A CONSUMIDOR', 3), (3, 'DEVOLUCAO DE COMPRA', 24);
UPDATE norda_ven.categoria_pedido
   SET efd_registro0015 = 1, efd_registro0150 = 1, efd_registro0190 = 1, efd_registro0200 = 1,
       efd_registro0400 = 1, efd_registro0450 = 1, efd_registroc100 = 1, efd_registroc110 = 1,
       efd_registroc113 = 1, efd_registroc140 = 1, efd_registroc141 = 1, efd_registroc160 = 1,
       efd_registroc170 = 1, efd_registroc190 = 1
 WHERE sequencial_categoria_pedido IN (1, 3);
UPDATE norda_ven.categoria_pedido
   SET efd_registro0190 = 1, efd_registro0200 = 1, efd_registroc300 = 1, efd_registroc310 = 1,
       efd_registroc320 = 1, efd_registroc321 = 1
 WHERE sequencial_categoria_pedido = 2;
UPDATE norda_mat.categoria_nota_entrada
   SET efd_registro0015 = 1, efd_registro0150 = 1, efd_registro0190 = 1, efd_registro0200 = 1,
       efd_registro0400 = 1, efd_registro0450 = 1, efd_registroc100 = 1, efd_registroc110 = 1,
       efd_registroc113 = 1, efd_registroc120 = 1, efd_registroc140 = 1, efd_registroc141 = 1,
       efd_registroc170 = 1, efd_registroc190 = 1
 WHERE sequencial_categoria_entrada IN (1, 6);
UPDATE norda_mat.categoria_nota_entrada
   SET efd_registro0150 = 1, efd_registro0450 = 1, efd_registroc500 = 1, efd_registroc590 = 1
 WHERE sequencial_categoria_entrada = 3;
UPDATE norda_mat.categoria_nota_entrada
   SET efd_registro0150 = 1, efd_registro0190 = 1, efd_registro0200 = 1, efd_registrod100 = 1,
       efd_registrod110 = 1, efd_registrod190 = 1
 WHERE sequencial_categoria_entrada = 4;

UPDATE norda_nfe.nota_fiscal n
   SET sequencial_categoria_pedido = CASE WHEN t.modelo = '65' THEN 2 WHEN t.finalidade = 4 THEN 3 ELSE 1 END
  FROM notas_2011 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND t.tipo_documento = 1;
UPDATE norda_nfe.nota_fiscal n
   SET sequencial_categoria_entrada = CASE t.modelo WHEN '06' THEN 3 WHEN '57' THEN 4
                                                    ELSE CASE WHEN t.finalidade = 4 THEN 6 ELSE 1 END END
  FROM notas_2011 t
 WHERE t.id_nota_fiscal = n.id_nota_fiscal AND t.tipo_documento = 0;

-- Each note's entry or exit in the books (a purchase booked the day it arrived) and its ICMS rows,
-- one per CFOP and rate of its lines: taxed where the lines carry ICMS, else other.
INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)
SELECT n.id_nota_fiscal, n.data_saida_entrada
  FROM norda_nfe.nota_fiscal n JOIN notas_2011 t USING (id_nota_fiscal)
 WHERE t.tipo_documento = 0;
INSERT INTO norda_mat.nota_saida (id_nota_fiscal)
SELECT t.id_nota_fiscal FROM notas_2011 t WHERE t.tipo_documento = 1;
INSERT INTO norda_mat.tributacao_entrada (sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,
                                          codigo_natureza_operacao, aliquota, base_calculo, imposto_creditado)
SELECT i.id_nota_fiscal, 1, CASE WHEN sum(i.valor_icms) > 0 THEN 1 ELSE 3 END, i.cfop, i.aliquota_icms,
       sum(i.base_calculo_icms), sum(i.valor_icms)
  FROM norda_mat.item_entrada i JOIN notas_2011 t USING (id_nota_fiscal)
 GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms;
INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, codigo_tipo_tributacao,
                                        codigo_natureza_operacao, aliquota, base_calculo, imposto_debitado)
SELECT i.id_nota_fiscal, 1, CASE WHEN sum(i.valor_icms) > 0 THEN 1 ELSE 3 END, i.cfop, i.aliquota_icms,
       sum(i.base_calculo_icms), sum(i.valor_icms)
  FROM norda_ven.item_saida_produto i JOIN notas_2011 t USING (id_nota_fiscal)
 GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms;

-- The fiscal year 2011 of both establishments: the accountant and her office.
INSERT INTO norda_fis.configuracao_exercicio (
    codigo_empresa, exercicio, data_inicio, data_final, contador_nome, contador_cpf, contador_crc, contador_fone,
    contador_email, contador_uf, cnpj_escritorio_contabil, end_escritorio_contabil, num_escritorio_contabil,
    compl_escritorio_contabil, bairro_escritorio_contabil, fone_escritorio_contabil, fax_escritorio_contabil,
    cep_escritorio_contabil)
SELECT e.codigo_empresa, 2011, TIMESTAMP '2011-01-01', TIMESTAMP '2011-12-31', 'MARTA ELISA CAVALCANTI',
       '529.982.247-25', 'MS-012345/O-8', '(67) 3321-4455', 'marta@horizontecontabil.com.br', 'MS',
       demo.cnpj(90004422), 'RUA DOM AQUINO', '1354', 'SALA 12', 'CENTRO', '(67) 3321-4455', '(67) 3321-4456',
       c.cep
  FROM norda_fis.empresa e
  CROSS JOIN (SELECT min(cep) AS cep FROM norda_fin.cep WHERE id_cidade = 1) c
 WHERE e.codigo_empresa IN (1, 2);
