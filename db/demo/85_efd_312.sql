-- December 2023 of the Mato Grosso do Sul company: a month of layout 017, whose EFD file the 3.1.2
-- exporter writes; the run assesses and closes it with the group's months (90_apurar_fechar.sql). Its documents come from the month generator, with an incoming note that
-- refers to an outgoing and an incoming note of the month, and a sale whose CAT 66 adjustment has
-- an observation of its own beside a plain one. It is the oldest month, so the assessment list
-- shows it last.
INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher,
    gera_bloco_1400, gera_bloco_k, tipo_doc_bloco_k, bloco_k_completo, utiliza_data_averbacao_1100,
    considera_nota_cancelada_1100, gera_registro_c197, saida_credito_registro_e110, saida_registro_e111,
    devolucao_saida_debito_e110, devolucao_saida_credito_e110, devolucao_saida_e111, id_historico_icms)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '2023-12-01', '2023-12-31', 2023, 12, 0,
        0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,
        1, '310', '2024-01-10',
        1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 10);

SELECT sum(g.itens) FROM demo.gera_mes(1, date '2023-12-01', 290) g;

-- The incoming note that refers to documents: the month's first purchase names the month's first
-- sale and its second purchase; it has no observation of its own.
UPDATE norda_nfe.nota_fiscal SET observacoes = NULL
 WHERE id_nota_fiscal = (SELECT min(id_nota_fiscal) FROM norda_nfe.nota_fiscal
                          WHERE codigo_empresa = 1 AND tipo_documento = 0 AND modelo = '55'
                            AND data_saida_entrada >= '2023-12-01' AND data_saida_entrada < '2024-01-01');
WITH e AS (
    SELECT id_nota_fiscal, row_number() OVER (ORDER BY id_nota_fiscal) AS n
      FROM norda_nfe.nota_fiscal
     WHERE codigo_empresa = 1 AND tipo_documento = 0 AND modelo = '55'
       AND data_saida_entrada >= '2023-12-01' AND data_saida_entrada < '2024-01-01'
), s AS (
    SELECT min(id_nota_fiscal) AS id_nota_fiscal
      FROM norda_nfe.nota_fiscal
     WHERE codigo_empresa = 1 AND tipo_documento = 1 AND modelo = '55'
       AND data_emissao >= '2023-12-01' AND data_emissao < '2024-01-01'
)
INSERT INTO norda_mat.nota_entrada_documentos (id_nota_fiscal, nota_saida_relacionada, nota_entrada_relacionada)
SELECT e1.id_nota_fiscal, s.id_nota_fiscal, NULL FROM e e1, s WHERE e1.n = 1
UNION ALL
SELECT e1.id_nota_fiscal, NULL, e2.id_nota_fiscal FROM e e1, e e2 WHERE e1.n = 1 AND e2.n = 2;

-- The sale with a CAT 66 observation: the month's last sale of the company, a plain observation
-- and the one its adjustment of the cost of the goods carries.
WITH n AS (
    SELECT max(id_nota_fiscal) AS id_nota_fiscal
      FROM norda_nfe.nota_fiscal
     WHERE codigo_empresa = 1 AND tipo_documento = 1 AND modelo = '55' AND cancelada = 0
       AND data_emissao >= '2023-12-01' AND data_emissao < '2024-01-01'
), o AS (
    INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao)
    SELECT n.id_nota_fiscal, x.d FROM n,
           (VALUES ('MERCADORIA ENTREGUE NO ESTABELECIMENTO DO DESTINATARIO'),
                   ('Portaria CAT 66/2018 - custo da mercadoria')) x(d)
    RETURNING id_observacao_livro, id_nota_fiscal, descricao
)
INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,
                                          cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms,
                                          outros_valores)
SELECT a.id_apuracao_icms, o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS10990001', 'CAT 66 CUSTO DA MERCADORIA',
       12, 1200.00, 144.00, 0
  FROM o
  JOIN norda_fis.apuracao_icms a ON a.codigo_empresa = 1 AND a.data_inicial = '2023-12-01'
 WHERE o.descricao LIKE 'Portaria%';
