-- Sintegra: the wholesaler in SP books its packaging purchases under a category flagged for the GRF
-- lines (the first three NF-e bought each month), with their entries in the books; the software
-- house of record 88 SF.
INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, registro_88_grf)
VALUES (9001, 'COMPRA DE EMBALAGENS - GRF', 1)
ON CONFLICT (sequencial_categoria_entrada) DO UPDATE SET registro_88_grf = 1;

UPDATE norda_nfe.nota_fiscal n
   SET sequencial_categoria_entrada = 9001
  FROM (SELECT id_nota_fiscal,
               row_number() OVER (PARTITION BY date_trunc('month', data_saida_entrada) ORDER BY id_nota_fiscal) AS ordem
          FROM norda_nfe.nota_fiscal
         WHERE codigo_empresa = 3 AND tipo_documento = 0 AND modelo = '55') x
 WHERE n.id_nota_fiscal = x.id_nota_fiscal AND x.ordem <= 3;

INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)
SELECT id_nota_fiscal, data_saida_entrada FROM norda_nfe.nota_fiscal WHERE sequencial_categoria_entrada = 9001
ON CONFLICT DO NOTHING;
INSERT INTO norda_mat.fornecedor (id_entidade)
SELECT DISTINCT id_entidade FROM norda_nfe.nota_fiscal WHERE sequencial_categoria_entrada = 9001
ON CONFLICT DO NOTHING;

UPDATE norda.config_norda
   SET sintegra_sf_nome = 'NORDA SISTEMAS FISCAIS LTDA', sintegra_sf_cnpj = '11222333000181',
       sintegra_sf_cpf_tecnico = '52998224725', sintegra_sf_fone = '67933214000',
       sintegra_sf_email = 'suporte@nordasistemas.com.br';
