-- entrak: the categories of incoming invoices and what their list and editor read. Loaded after the
-- other host files, as it extends their tables: the category table (the EFD reads its key,
-- description and rate-difference adjustment code), the ledger accounts, the cost objects and the
-- sales parameters.

-- Movement types of the stock: "E" entries, "S" exits.
CREATE TABLE IF NOT EXISTS norda_mat.tipo_movimentacao (
    codigo_tipo_movimentacao numeric(10) PRIMARY KEY,
    descricao                varchar(100) NOT NULL,
    operacao                 char(1) NOT NULL CHECK (operacao IN ('E', 'S'))
);

-- Ledger accounts: the classification the lookup shows, and the cost-centre flag (the account
-- apportions to cost objects).
ALTER TABLE norda_fis.conta_contabil
    ADD COLUMN IF NOT EXISTS classificacao       varchar(40),
    ADD COLUMN IF NOT EXISTS possui_centro_custo numeric(1) DEFAULT 0;

-- The cost objects by their number, as the categories name them.
ALTER TABLE norda_ger.objeto_custo ADD COLUMN IF NOT EXISTS codigo_objeto_custo numeric(10) UNIQUE;

-- The apportionment table of an account: the cost objects it may be charged to.
CREATE TABLE IF NOT EXISTS norda_fis.conta_contabil_objeto_custo (
    codigo_conta_contabil numeric(10) NOT NULL REFERENCES norda_fis.conta_contabil,
    codigo_objeto_custo   numeric(10) NOT NULL REFERENCES norda_ger.objeto_custo (codigo_objeto_custo),
    PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo)
);

-- Commitment groups: "D" expenses, "I" non-operating, "R" revenues.
CREATE TABLE IF NOT EXISTS norda_ger.grupo_empenho (
    codigo_grupo_empenho numeric(10) PRIMARY KEY,
    descricao            varchar(100) NOT NULL,
    tipo                 char(1) NOT NULL
);

CREATE TABLE IF NOT EXISTS norda_ger.empenho (
    codigo_empenho          numeric(10) PRIMARY KEY,
    descricao               varchar(100) NOT NULL,
    ativo                   numeric(1) NOT NULL DEFAULT 1,
    tipo_empenho_financeiro numeric(1) NOT NULL DEFAULT 1,
    codigo_grupo_empenho    numeric(10) REFERENCES norda_ger.grupo_empenho
);

CREATE TABLE IF NOT EXISTS norda_fin.especie_titulo (
    sequencial_especie_titulo numeric(10) PRIMARY KEY,
    codigo_especie            varchar(5) NOT NULL UNIQUE,
    descricao                 varchar(100) NOT NULL
);

-- Print layouts of the invoices the company issues.
CREATE TABLE IF NOT EXISTS norda_fis.layout_nota_fiscal (
    id_layout_nota_fiscal numeric(10) PRIMARY KEY,
    descricao             varchar(100) NOT NULL
);

-- The freight modalities of the NF-e (modFrete).
CREATE TABLE IF NOT EXISTS norda_fis.modalidade_frete_nfe (
    modalidade numeric(1) PRIMARY KEY,
    descricao  varchar(200) NOT NULL
);
INSERT INTO norda_fis.modalidade_frete_nfe (modalidade, descricao) VALUES
    (0, 'Contratação do Frete por conta do Remetente (CIF)'),
    (1, 'Contratação do Frete por conta do Destinatário (FOB)'),
    (2, 'Contratação do Frete por conta de Terceiros'),
    (3, 'Transporte Próprio por conta do Remetente'),
    (4, 'Transporte Próprio por conta do Destinatário'),
    (9, 'Sem Ocorrência de Transporte')
ON CONFLICT DO NOTHING;

-- The means of payment of the NF-e (tPag).
CREATE OR REPLACE VIEW norda_fin.v_meio_pagamento_nfe (codigo, descricao) AS
VALUES ('01', 'Dinheiro'), ('02', 'Cheque'), ('03', 'Cartão de Crédito'), ('04', 'Cartão de Débito'),
       ('05', 'Crédito Loja'), ('10', 'Vale Alimentação'), ('11', 'Vale Refeição'), ('12', 'Vale Presente'),
       ('13', 'Vale Combustível'), ('15', 'Boleto Bancário'), ('16', 'Depósito Bancário'),
       ('17', 'Pagamento Instantâneo (PIX)'), ('18', 'Transferência bancária, Carteira Digital'),
       ('19', 'Programa de fidelidade, Cashback, Crédito Virtual'), ('90', 'Sem pagamento'), ('99', 'Outros');

-- The acquisition indicators of rural production (REINF).
CREATE OR REPLACE VIEW norda_pec.v_indicador_aquisicao_pec (codigo, descricao) AS
VALUES (1::numeric, 'Aquisição de produção de produtor rural pessoa física ou segurado especial em geral'),
       (2, 'Aquisição de produção de produtor rural pessoa física ou segurado especial em geral por Entidade do PAA'),
       (3, 'Aquisição de produção de produtor rural pessoa jurídica por Entidade do PAA'),
       (4, 'Aquisição de produção de produtor rural pessoa física ou segurado especial em geral - Produção isenta'),
       (5, 'Aquisição de produção de produtor rural pessoa física ou segurado especial em geral por Entidade do PAA - Produção isenta'),
       (6, 'Aquisição de produção de produtor rural pessoa jurídica por Entidade do PAA - Produção isenta'),
       (7, 'Aquisição de produção de produtor rural pessoa física ou segurado especial para fins de exportação');

-- The reasons of an ICMS relief (motDesICMS).
CREATE OR REPLACE VIEW norda_mat.v_motivo_desoneracao_icms (codigo_desoneracao, descricao_desoneracao) AS
VALUES (1::numeric, 'Táxi'), (3, 'Produtor Agropecuário'), (4, 'Frotista/Locadora'), (5, 'Diplomático/Consular'),
       (6, 'Utilitários e Motocicletas da Amazônia Ocidental e Áreas de Livre Comércio'), (7, 'SUFRAMA'),
       (8, 'Venda a Órgão Público'), (9, 'Outros'), (10, 'Deficiente Condutor'), (11, 'Deficiente Não Condutor'),
       (12, 'Órgão de fomento e desenvolvimento agropecuário'), (16, 'Olimpíadas Rio 2016'), (90, 'Solicitado pelo Fisco');

-- The sales parameters of a company; the category editor reads the NF-e layout version.
CREATE TABLE IF NOT EXISTS norda_ven.parametros (
    codigo_empresa integer PRIMARY KEY REFERENCES norda_fis.empresa
);
ALTER TABLE norda_ven.parametros ADD COLUMN IF NOT EXISTS versao_xml_nfe varchar(10);

ALTER TABLE norda_mat.categoria_nota_entrada
    ADD COLUMN IF NOT EXISTS servicos                        numeric(1),
    ADD COLUMN IF NOT EXISTS livro_fiscal                    numeric(1),
    ADD COLUMN IF NOT EXISTS conta_debito                    numeric(1),
    ADD COLUMN IF NOT EXISTS frete                           numeric(1),
    ADD COLUMN IF NOT EXISTS estoque                         numeric(1),
    ADD COLUMN IF NOT EXISTS obrigatorio_ordem_compra        numeric(1),
    ADD COLUMN IF NOT EXISTS atualiza_estoque_entrada        char(1),
    ADD COLUMN IF NOT EXISTS obrigatorio_titulo_pagar        numeric(1),
    ADD COLUMN IF NOT EXISTS isenta_valor_contabil           numeric(1),
    ADD COLUMN IF NOT EXISTS objeto_custo_item_nota_entrada  numeric(1),
    ADD COLUMN IF NOT EXISTS devolucao                       numeric(1),
    ADD COLUMN IF NOT EXISTS validar_emissao_ordem_compra    numeric(1),
    ADD COLUMN IF NOT EXISTS codigo_tipo_movimentacao        numeric(10),
    ADD COLUMN IF NOT EXISTS imprime_nota_devolucao          numeric(1),
    ADD COLUMN IF NOT EXISTS credita_ipi                     numeric(1),
    ADD COLUMN IF NOT EXISTS credita_icms                    numeric(1),
    ADD COLUMN IF NOT EXISTS contabilizar                    numeric(1),
    ADD COLUMN IF NOT EXISTS codigo_conta_contabil           numeric(10),
    ADD COLUMN IF NOT EXISTS utiliza_quantidade_caixa        numeric(1),
    ADD COLUMN IF NOT EXISTS calcula_irrf                    numeric(1),
    ADD COLUMN IF NOT EXISTS calcula_csll                    numeric(1),
    ADD COLUMN IF NOT EXISTS informar_equipamento_item       numeric(1),
    ADD COLUMN IF NOT EXISTS emprestimo                      numeric(1),
    ADD COLUMN IF NOT EXISTS empenho_frete                   numeric(10),
    ADD COLUMN IF NOT EXISTS objeto_custo_frete              numeric(10),
    ADD COLUMN IF NOT EXISTS registro_50                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_51                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_53                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_54                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_55                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_60m                    numeric(1),
    ADD COLUMN IF NOT EXISTS registro_60a                    numeric(1),
    ADD COLUMN IF NOT EXISTS registro_60i                    numeric(1),
    ADD COLUMN IF NOT EXISTS registro_61                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_70                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_71                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_74                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_75                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_76                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_77                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_88                     numeric(1),
    ADD COLUMN IF NOT EXISTS registro_88st                   numeric(1),
    ADD COLUMN IF NOT EXISTS tipo_registro_54                char(1),
    ADD COLUMN IF NOT EXISTS tipo_registro_75                char(1),
    ADD COLUMN IF NOT EXISTS tipo_registro_88                char(1),
    ADD COLUMN IF NOT EXISTS tipo_registro_76                numeric(1),
    ADD COLUMN IF NOT EXISTS tipo_registro_77                numeric(1),
    ADD COLUMN IF NOT EXISTS controle_patrimonial            numeric(1),
    ADD COLUMN IF NOT EXISTS operacao_controle_patrimonial   char(1),
    ADD COLUMN IF NOT EXISTS nota_complemento                numeric(1),
    ADD COLUMN IF NOT EXISTS utiliza_invoice                 numeric(1),
    ADD COLUMN IF NOT EXISTS utiliza_despesa_viagem          numeric(1),
    ADD COLUMN IF NOT EXISTS entrega_futura                  numeric(1),
    ADD COLUMN IF NOT EXISTS codigo_objeto_custo             numeric(10),
    ADD COLUMN IF NOT EXISTS solicitar_boletim_ocorrencia    numeric(1),
    ADD COLUMN IF NOT EXISTS id_modelo_documento_efd         numeric(10),
    ADD COLUMN IF NOT EXISTS solicita_numero_recepcao        numeric(1),
    ADD COLUMN IF NOT EXISTS credito_icms_ativo_permanente   numeric(1),
    ADD COLUMN IF NOT EXISTS valida_comissao                 numeric(1),
    ADD COLUMN IF NOT EXISTS registro_88_grf                 numeric(1),
    ADD COLUMN IF NOT EXISTS importacao                      numeric(1),
    ADD COLUMN IF NOT EXISTS incluir_esc_pis_cofins          numeric(1),
    ADD COLUMN IF NOT EXISTS tipo_movimentacao_cancelamento  numeric(10),
    ADD COLUMN IF NOT EXISTS exige_ordem_compra_animais      numeric(1),
    ADD COLUMN IF NOT EXISTS relacionar_documentos           numeric(1),
    ADD COLUMN IF NOT EXISTS ativa                           numeric(1),
    ADD COLUMN IF NOT EXISTS possui_recepcao_fisica          numeric(1),
    ADD COLUMN IF NOT EXISTS sequencial_especie_titulo       numeric(10),
    ADD COLUMN IF NOT EXISTS permite_relacionar_romaneio     numeric(1),
    ADD COLUMN IF NOT EXISTS valida_canhoto_aprovacao_pagar  numeric(1),
    ADD COLUMN IF NOT EXISTS credito_ciap                    numeric(1),
    ADD COLUMN IF NOT EXISTS exige_ordem_abastecimento       numeric(1),
    ADD COLUMN IF NOT EXISTS permitir_digitacao_manual       numeric(1),
    ADD COLUMN IF NOT EXISTS id_layout_nota_fiscal           numeric(10),
    ADD COLUMN IF NOT EXISTS possui_recepcao_material        numeric(1),
    ADD COLUMN IF NOT EXISTS credita_diferencial_aliquota    numeric(1),
    ADD COLUMN IF NOT EXISTS beneficiamento_externo          numeric(1),
    ADD COLUMN IF NOT EXISTS nota_compra_gado                numeric(1),
    ADD COLUMN IF NOT EXISTS utiliza_permissao_usuario       numeric(1),
    ADD COLUMN IF NOT EXISTS contrato_despesa                numeric(1),
    ADD COLUMN IF NOT EXISTS exige_os_mnt_aplicacao_direta   numeric(1),
    ADD COLUMN IF NOT EXISTS tipo_os_aplicacao_direta        char(1),
    ADD COLUMN IF NOT EXISTS valida_comissao_compra          numeric(1),
    ADD COLUMN IF NOT EXISTS informar_qtde_aux_mov_estoque   numeric(1),
    ADD COLUMN IF NOT EXISTS valida_fechamento_frete_compra  numeric(1),
    ADD COLUMN IF NOT EXISTS portaria_cat108_2013            numeric(1),
    ADD COLUMN IF NOT EXISTS realizar_apontamento_ret_rem    numeric(1),
    ADD COLUMN IF NOT EXISTS ressarcimento_st                numeric(1),
    ADD COLUMN IF NOT EXISTS tipo_frete                      varchar(2),
    ADD COLUMN IF NOT EXISTS id_modalidade_transporte        numeric(10),
    ADD COLUMN IF NOT EXISTS nfe_produtor_rural              numeric(1),
    ADD COLUMN IF NOT EXISTS forma_pgto_sefaz                varchar(2),
    ADD COLUMN IF NOT EXISTS desc_meio_pagamento_sefaz       varchar(60),
    ADD COLUMN IF NOT EXISTS previdencia_contribuicao        numeric(2),
    ADD COLUMN IF NOT EXISTS nota_transferencia_icms         numeric(1),
    ADD COLUMN IF NOT EXISTS nfe_estorno                     numeric(1),
    ADD COLUMN IF NOT EXISTS possui_regime_especial          numeric(1),
    ADD COLUMN IF NOT EXISTS regime_especial                 varchar(60),
    ADD COLUMN IF NOT EXISTS codigo_motivo_desoneracao_icms  numeric(10),
    ADD COLUMN IF NOT EXISTS tipo_devolucao                  char(1),
    ADD COLUMN IF NOT EXISTS permitir_transp_interestadual   numeric(1),
    ADD COLUMN IF NOT EXISTS obter_conta_doc_referenciado    numeric(1),
    ADD COLUMN IF NOT EXISTS nota_energia_eletrica           numeric(1),
    ADD COLUMN IF NOT EXISTS observacao_livro_fiscal         varchar(2000),
    ADD COLUMN IF NOT EXISTS finalidade_emissao              numeric(1);

SELECT norda.cria_sequencia('norda_mat.sq_categoria_nota_entrada');

-- The list's view: every column of the category but the refund flag (the list reads it from the
-- table), with the descriptions of the two movement types.
DO $$
DECLARE
    colunas text;
BEGIN
    SELECT string_agg('c.' || quote_ident(a.attname), ', ' ORDER BY a.attnum)
      INTO colunas
      FROM pg_attribute a
     WHERE a.attrelid = 'norda_mat.categoria_nota_entrada'::regclass
       AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'ressarcimento_st';
    EXECUTE 'CREATE VIEW norda_mat.v_categoria_nota_entrada AS SELECT ' || colunas ||
            ', tm.descricao AS descricao_movimentacao, tc.descricao AS descricao_tp_mov_cancelamento' ||
            ' FROM norda_mat.categoria_nota_entrada c' ||
            ' LEFT JOIN norda_mat.tipo_movimentacao tm ON tm.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao' ||
            ' LEFT JOIN norda_mat.tipo_movimentacao tc ON tc.codigo_tipo_movimentacao = c.tipo_movimentacao_cancelamento';
END;
$$;
