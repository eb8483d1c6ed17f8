-- A dairy of Santa Catarina, the state that declares the DIME: December 2024 (assessed and closed by
-- the run, 90_apurar_fechar.sql), with the notes of the month generator, their entries and exits in
-- the books and the fiscal year's accountant.
INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, tipo_pessoa, uf, versao_pref,
                               perfil_efd, gera_bloco_1010_efd_fiscal, cep, fone)
VALUES (4, 'LATICINIOS SERRA CATARINENSE LTDA', demo.cnpj(83920471), demo.inscricao_estadual('SC', 25573081), 'J',
        'SC', '0210', 'A', 0, '88010000', '(48)3222-7100');
INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES ('ANA.FISCAL', 4);

INSERT INTO norda_fis.apuracao_icms (
    id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, ano, mes, tipo_escrituracao,
    atividade_preponderante, nome_contador, cpf_contador, crc_contador,
    id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher)
VALUES (nextval('norda_fis.sq_apuracao_icms'), 4, 'P', '2024-12-01', '2024-12-31', 2024, 12, 0,
        0, 'LUCIANA BERTOLDI', 11144477735, 'SC-031245/O-2', 1, '1015', '2025-01-10');

INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final, contador_nome,
                                              contador_cpf)
VALUES (4, 2024, '2024-01-01', '2024-12-31', 'LUCIANA BERTOLDI', '111.444.777-35');

SELECT sum(g.itens) FROM demo.gera_mes(4, date '2024-12-01', 160) g;
INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)
SELECT n.id_nota_fiscal, greatest(n.data_saida_entrada, n.data_emissao)
  FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 4 AND n.tipo_documento = 0;
INSERT INTO norda_mat.nota_saida (id_nota_fiscal)
SELECT n.id_nota_fiscal FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 4 AND n.tipo_documento = 1;
