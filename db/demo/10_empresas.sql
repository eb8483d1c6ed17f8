-- Demo company group: a meat-processing company in Mato Grosso do Sul with two establishments
-- under one CNPJ and one state registration, and a meat wholesaler in São Paulo. Every name and
-- number is invented; the CNPJs and state registrations only carry valid check digits.
INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, tipo_pessoa, uf, versao_pref,
                               data_vigencia_bloco_k, perfil_efd, gera_bloco_1010_efd_fiscal,
                               gera_registro_c197_pcat66, gera_registro_d197_pcat66, gera_bloco_1400)
VALUES (1, 'FRIGORIFICO VALE DO ARARIPE LTDA', '47391258000120', '283746157', 'J', 'MS', '0210',
        '2022-01-01', 'A', 1, NULL, NULL, 1),
       (2, 'FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA', '47391258000120', '283746157', 'J', 'MS', '0210',
        '2022-01-01', 'A', 1, NULL, NULL, 1),
       (3, 'DISTRIBUIDORA DE CARNES PIRATININGA LTDA', '61504827000127', '531728464716', 'J', 'SP', '0210',
        NULL, 'B', 0, 1, 0, 0);

INSERT INTO norda_ven.entidade (codigo_entidade, nome) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S');
INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero, bairro, id_cidade)
VALUES (901, 'CONTABILIDADE BANDEIRANTE LTDA', 'J', demo.cnpj(90104422), '01310000', 'AVENIDA PAULISTA', '1500',
        'BELA VISTA', 6);
INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (900, 'A'), (901, 'A');

INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao)
VALUES (1, '000', 'ICMS A RECOLHER'),
       (2, '003', 'ANTECIPACAO DO DIFERENCIAL DE ALIQUOTAS DO ICMS');

INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno, extra_apuracao,
                                      efd_gia)
VALUES (10, 'DEBITO DE CREDITO PRESUMIDO - DEVOLUCAO DE VENDAS', 'MS000001', 'D', 0, 0, 1),
       (11, 'CREDITO PRESUMIDO DE CARNES', 'MS020001', 'C', 0, 0, 1);

-- Clerks: Ana sees every company, Carlos only the São Paulo one, and the auditor may only look.
INSERT INTO norda.usuario_empresa (usuario, codigo_empresa)
VALUES ('ANA.FISCAL', 1), ('ANA.FISCAL', 2), ('ANA.FISCAL', 3),
       ('CARLOS.SP', 3),
       ('AUDITOR', 1), ('AUDITOR', 2);
INSERT INTO norda.usuario_permissao (usuario, no_insert, no_update, no_delete)
VALUES ('ANA.FISCAL', 0, 0, 0), ('CARLOS.SP', 0, 0, 0), ('AUDITOR', 1, 1, 1);

-- The host opens the demo as Ana: a session that names no user of its own is hers.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET norda.usuario = %L', current_database(), 'ANA.FISCAL');
END;
$$;
