-- A dairy of Santa Catarina, the state that declares the DIME: December 2024, closed, with the notes
-- of the month generator, their entries and exits in the books, the fiscal year's accountant and
-- the month's substitution assessment.
INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, tipo_pessoa, uf, versao_pref,
                               perfil_efd, gera_bloco_1010_efd_fiscal, cep, fone)
VALUES (4, 'LATICINIOS SERRA CATARINENSE LTDA', demo.cnpj(83920471), demo.inscricao_estadual('SC', 25573081), 'J',
        'SC', '0210', 'A', 0, '88010000', '(48)3222-7100');
INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES ('ANA.FISCAL', 4);

INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador,
    valor_saida, valor_entrada, total_debito, total_credito, estorno_debito, estorno_credito, deducao,
    saldo_credor_periodo_anterior, saldo_devedor, imposto_recolher, saldo_credor_transportar,
    usuario_apuracao, data_apuracao, usuario_fechamento, data_fechamento)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 4, 'P', '2024-12-01', '2024-12-31', 2024, 12, 0,
        0, 'LUCIANA BERTOLDI', 11144477735, 'SC-031245/O-2',
        186400.00, 121300.00, 186400.00, 125450.00, 0, 0, 0,
        4150.00, 60950.00, 60950.00, 0,
        'ANA.FISCAL', '2025-01-06 10:00', 'ANA.FISCAL', '2025-01-09 16:00');
INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida,
                                        saldo_credor_periodo_anterior, imposto_recolher, saldo_credor_transportar)
SELECT nextval('norda_fis.sq_apuracao_icms_st'), a.id_apuracao_icms, 'SC', 8120.00, 0, 8120.00, 0
  FROM norda_fis.apuracao_icms a WHERE a.codigo_empresa = 4;

INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final, contador_nome,
                                              contador_cpf)
VALUES (4, 2024, '2024-01-01', '2024-12-31', 'LUCIANA BERTOLDI', '111.444.777-35');

SELECT sum(g.itens) FROM demo.gera_mes(4, date '2024-12-01', 160) g;
INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)
SELECT n.id_nota_fiscal, greatest(n.data_saida_entrada, n.data_emissao)
  FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 4 AND n.tipo_documento = 0;
INSERT INTO norda_mat.nota_saida (id_nota_fiscal)
SELECT n.id_nota_fiscal FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 4 AND n.tipo_documento = 1;
