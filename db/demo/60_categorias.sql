-- The incoming-invoice categories of the meat company, with the movement types, accounts, cost
-- objects, commitments, title species, layouts and transport modalities they name. The company is
-- Brazilian (country 1058): its editor hides the billing layout.
UPDATE norda.config_norda SET codigo_pais_empresa = 1058, plano_contas_unificado = 0, calculo_faturamento = 'METODO_M';

INSERT INTO norda_ven.parametros (codigo_empresa, versao_xml_nfe) VALUES (1, '4.00'), (2, '4.00'), (3, '4.00');

INSERT INTO norda_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao) VALUES
    (10, 'ENTRADA POR COMPRA', 'E'),
    (11, 'ENTRADA DE GADO PARA ABATE', 'E'),
    (12, 'ENTRADA POR DEVOLUCAO DE VENDA', 'E'),
    (13, 'ENTRADA PARA CONSUMO', 'E'),
    (50, 'SAIDA POR ESTORNO DE ENTRADA', 'S'),
    (51, 'SAIDA POR DEVOLUCAO A FORNECEDOR', 'S');

-- Each account with its creation and its nature (01 assets, 04 results), as the EFD's 0500 declares it.
INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, classificacao, possui_centro_custo,
                                      data_criacao, grupo_conta) VALUES
    (100, '3', 'DESPESAS', '3', 0, '2009-01-02', '04'),
    (101, '301', 'DESPESAS OPERACIONAIS', '3.01', 0, '2009-01-02', '04'),
    (102, '30101', 'FRETES SOBRE COMPRAS', '3.01.01', 1, '2009-01-02', '04'),
    (103, '30102', 'ENERGIA ELETRICA', '3.01.02', 1, '2009-01-02', '04'),
    (104, '30103', 'SERVICOS DE TERCEIROS', '3.01.03', 0, '2009-01-02', '04'),
    (110, '1', 'ATIVO', '1', 0, '2009-01-02', '01'),
    (111, '10401', 'ESTOQUE DE GADO EM PE', '1.04.01', 0, '2009-01-02', '01'),
    (112, '10402', 'ESTOQUE DE MATERIAIS', '1.04.02', 0, '2009-01-02', '01')
ON CONFLICT DO NOTHING;

INSERT INTO norda_ger.objeto_custo (id_objeto_custo, codigo, codigo_objeto_custo, descricao, ativo) VALUES
    (9001, 'ABATE', 1, 'ABATE', 1), (9002, 'DESOSSA', 2, 'DESOSSA', 1), (9003, 'CAMARA', 3, 'CAMARA FRIA', 1),
    (9004, 'EXPEDICAO', 4, 'EXPEDICAO', 1), (9009, 'GRAXARIA', 9, 'GRAXARIA (DESATIVADA)', 0);
INSERT INTO norda_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) VALUES
    (102, 4), (103, 1), (103, 2), (103, 3);

INSERT INTO norda_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES
    (1, 'DESPESAS OPERACIONAIS', 'D'), (2, 'NAO OPERACIONAIS', 'I'), (3, 'RECEITAS', 'R');
INSERT INTO norda_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho) VALUES
    (30101, 'FRETES SOBRE COMPRAS', 1, 1, 1),
    (30102, 'ENERGIA ELETRICA', 1, 1, 1),
    (30103, 'SERVICOS DE TERCEIROS', 1, 1, 1),
    (40001, 'MULTAS DE TRANSITO', 1, 1, 2),
    (50001, 'VENDAS DE SUCATA', 1, 1, 3),
    (60001, 'FRETES ANTIGOS', 0, 1, 1);

INSERT INTO norda_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) VALUES
    (1, 'DUP', 'DUPLICATA'), (2, 'BOL', 'BOLETO BANCARIO'), (3, 'FAT', 'FATURA DE ENERGIA'), (4, 'CTE', 'CONHECIMENTO DE FRETE');

INSERT INTO norda_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao) VALUES
    (1, 'DANFE RETRATO'), (2, 'DANFE PAISAGEM');

INSERT INTO norda_mat.modalidade_transporte (id_modalidade_transporte, codigo_modalidade_transporte, descricao) VALUES
    (1, 1, 'RODOVIARIO'), (2, 2, 'FERROVIARIO'), (3, 3, 'AQUAVIARIO')
ON CONFLICT DO NOTHING;

-- Category 1 is the one the demo's incoming invoices carry.
INSERT INTO norda_mat.categoria_nota_entrada
    (sequencial_categoria_entrada, descricao, servicos, livro_fiscal, conta_debito, frete, estoque,
     obrigatorio_ordem_compra, atualiza_estoque_entrada, obrigatorio_titulo_pagar, devolucao, codigo_tipo_movimentacao,
     imprime_nota_devolucao, credita_ipi, credita_icms, contabilizar, codigo_conta_contabil, empenho_frete,
     objeto_custo_frete, codigo_objeto_custo, id_modelo_documento_efd, sequencial_especie_titulo,
     tipo_movimentacao_cancelamento, nota_compra_gado, nota_energia_eletrica, observacao_livro_fiscal, ativa,
     forma_pgto_sefaz, desc_meio_pagamento_sefaz, tipo_devolucao, codigo_motivo_desoneracao_icms,
     registro_50, registro_51, registro_53, registro_54, tipo_registro_54, tipo_registro_75, tipo_registro_88,
     tipo_registro_76, tipo_registro_77, operacao_controle_patrimonial, permitir_digitacao_manual,
     incluir_esc_pis_cofins, id_modalidade_transporte, tipo_frete, solicitar_boletim_ocorrencia, nfe_estorno,
     possui_regime_especial, permitir_transp_interestadual, obter_conta_doc_referenciado, ressarcimento_st)
VALUES
    (1, 'COMPRA PARA ESTOQUE', 0, 1, 0, 0, 1, 1, 'N', 1, 0, 10, 0, 1, 1, 1, 112, NULL, NULL, NULL, 24, 1, NULL, 0, 0,
     NULL, 1, '15', NULL, 'V', 9, 1, 1, 1, 1, 'I', 'I', 'I', 0, 0, 'A', 1, 1, 1, 'F', 0, 0, 0, 0, 0, 0),
    (2, 'COMPRA DE GADO PARA ABATE', 0, 1, 0, 0, 1, 0, 'N', 1, 0, 11, 0, 0, 1, 1, 111, NULL, NULL, 1, 6, 1, NULL, 1, 0,
     NULL, 1, '99', 'NOTA DE PRODUTOR', 'V', 9, 1, 0, 0, 1, 'I', 'I', 'I', 0, 0, 'A', 1, 1, 1, 'F', 0, 0, 0, 0, 0, 0),
    (3, 'ENERGIA ELETRICA', 0, 1, 1, 0, 0, 0, 'S', 1, 0, NULL, 0, 0, 1, 1, 103, NULL, NULL, 1, 7, 3, NULL, 0, 1,
     'ENCARGOS E DISTRIBUICAO ENERGIA MERCADO LIVRE', 1, '15', NULL, 'V', 9, 1, 0, 0, 0, 'E', 'E', 'E', 0, 0, 'A', 1, 1,
     NULL, NULL, 0, 0, 0, 0, 0, 0),
    (4, 'FRETE SOBRE COMPRAS (CT-E)', 0, 1, 0, 1, 0, 0, 'S', 1, 0, NULL, 0, 0, 1, 1, 102, 30101, 4, NULL, 25, 4, NULL,
     0, 0, NULL, 1, '15', NULL, 'V', 9, 0, 0, 0, 0, 'I', 'I', 'I', 0, 0, 'A', 1, 1, 1, 'C', 0, 0, 0, 1, 0, 0),
    (5, 'SERVICOS DE TERCEIROS', 1, 0, 0, 0, 0, 0, 'S', 1, 0, NULL, 0, 0, 0, 1, 104, NULL, NULL, NULL, NULL, 2, NULL, 0,
     0, NULL, 1, '15', NULL, 'V', 9, 1, 1, 1, 0, 'L', 'L', 'L', 0, 0, 'A', 1, 1, NULL, NULL, 0, 0, 0, 0, 0, 0),
    (6, 'DEVOLUCAO DE VENDA', 0, 1, 0, 0, 1, 0, 'N', 0, 1, 12, 1, 1, 1, 1, NULL, NULL, NULL, NULL, 24, NULL, 50, 0, 0,
     NULL, 1, '90', NULL, 'V', 9, 1, 1, 1, 1, 'I', 'I', 'I', 0, 0, 'A', 1, 1, 1, 'F', 1, 0, 0, 0, 0, 0);
SELECT setval('norda_mat.sq_categoria_nota_entrada', 6);

-- Every other flag of the demo's categories is off, as a new category's are.
UPDATE norda_mat.categoria_nota_entrada
   SET isenta_valor_contabil = coalesce(isenta_valor_contabil, 0),
       objeto_custo_item_nota_entrada = coalesce(objeto_custo_item_nota_entrada, 0),
       validar_emissao_ordem_compra = coalesce(validar_emissao_ordem_compra, 0),
       utiliza_quantidade_caixa = coalesce(utiliza_quantidade_caixa, 0),
       calcula_irrf = coalesce(calcula_irrf, 0), calcula_csll = coalesce(calcula_csll, 0),
       informar_equipamento_item = coalesce(informar_equipamento_item, 0), emprestimo = coalesce(emprestimo, 0),
       registro_55 = 0, registro_60m = 0, registro_60a = 0, registro_60i = 0, registro_61 = 0, registro_70 = 0,
       registro_71 = 0, registro_74 = 0, registro_75 = 0, registro_76 = 0, registro_77 = 0, registro_88 = 0,
       registro_88st = 0, registro_88_grf = 0, controle_patrimonial = 0, nota_complemento = 0, utiliza_invoice = 0,
       utiliza_despesa_viagem = 0, entrega_futura = 0, solicita_numero_recepcao = 0, credito_icms_ativo_permanente = 0,
       valida_comissao = 0, importacao = 0, exige_ordem_compra_animais = 0, relacionar_documentos = 0,
       possui_recepcao_fisica = 0, permite_relacionar_romaneio = 0, valida_canhoto_aprovacao_pagar = 0,
       credito_ciap = 0, exige_ordem_abastecimento = 0, possui_recepcao_material = 0,
       credita_diferencial_aliquota = 0, beneficiamento_externo = 0, utiliza_permissao_usuario = 0,
       contrato_despesa = 0, exige_os_mnt_aplicacao_direta = 0, valida_comissao_compra = 0,
       informar_qtde_aux_mov_estoque = 0, valida_fechamento_frete_compra = 0, portaria_cat108_2013 = 0,
       realizar_apontamento_ret_rem = 0, nfe_produtor_rural = CASE WHEN sequencial_categoria_entrada = 2 THEN 1 ELSE 0 END,
       nota_transferencia_icms = 0;

-- The clerks are database users of the product (roles are the cluster's: made once, kept).
DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['ana.fiscal', 'carlos.sp', 'auditor'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
            EXECUTE format('CREATE ROLE %I LOGIN', r);
        END IF;
        EXECUTE format('GRANT norda_user TO %I', r);
    END LOOP;
END;
$$;

-- The stock purchase converts the supplier's codes of an outgoing sale into the buyer's entry.
INSERT INTO norda_mat.depara_natureza_operacao VALUES (1, 1, 5102, 1102), (2, 1, 6102, 2102);
INSERT INTO norda_mat.depara_situacao_tributaria VALUES (1, 1, '000', '090');
INSERT INTO norda_mat.depara_situacao_tributaria_ipi VALUES (1, 1, '50', '00');
INSERT INTO norda_mat.depara_st_pis_cofins VALUES (1, 1, '01', '50');
SELECT setval('norda_mat.sq_depara_natureza_operacao', 2), setval('norda_mat.sq_depara_situacao_tributaria', 1),
       setval('norda_mat.sq_depara_st_ipi', 1), setval('norda_mat.sq_depara_st_pis_cofins', 1);

-- Its presumed credit of meat in Mato Grosso do Sul.
INSERT INTO norda_mat.categoria_ajustes_efd VALUES (1, 1, 'CP', 'MS', 'MS10000001', 11, 'MS020001');
SELECT setval('norda_mat.sq_categoria_ajustes_efd', 1);

-- The CT-e freight may be bought from São Paulo carriers; its PIS/COFINS credit as a purchase's freight,
-- and only Ana enters it.
UPDATE norda_mat.categoria_nota_entrada SET permitir_transp_interestadual = 1, utiliza_permissao_usuario = 1
 WHERE sequencial_categoria_entrada = 4;
INSERT INTO norda_mat.categoria_excecao_uf_cfop VALUES (1, 4, 'SP');
INSERT INTO norda_mat.categoria_entrada_nat_frete VALUES (1, 4, 3, '50', 2);
INSERT INTO norda_mat.categoria_entrada_usuario VALUES (1, 'ANA.FISCAL', 4);
SELECT setval('norda_mat.sq_categoria_excecao_uf_cfop', 1), setval('norda_mat.sq_categoria_entrada_nat_frete', 1),
       setval('norda_mat.sq_categoria_entrada_usuario', 1);
