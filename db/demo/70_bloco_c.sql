-- What block C of the EFD file of November 2024 shows beside the generated month's notes: the
-- shop's fiscal printer with two Z reductions on one day and the coupons of each, its SAT
-- equipment with a CF-e, and a paper sale (model 01) with its volumes, two titles and a
-- delivery place.
INSERT INTO norda_fis.tipo_totalizador_ecf (id_tipo_totalizador_ecf, codigo, descricao, possui_carga_tributaria)
VALUES (1, '01T1700', 'TRIBUTADO ICMS 17%', 1), (2, 'F1', 'SUBSTITUICAO TRIBUTARIA', 0);

INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd, modelo_ecf,
                           numero_serie, codigo_pdv, sat_numero_serie_equipamento)
VALUES (1, 1, 'CAIXA DO ACOUGUE', 'ECF1', 4, 'ECF-IF MP-4000 TH FI', 'BE091010100011200456', '001', NULL),
       (2, 1, 'CAIXA SAT DO ACOUGUE', NULL, 26, NULL, NULL, '002', '900001234');

SELECT demo.reducao_z(r.id, r.dia, r.crz, r.coo, r.grande_total, r.venda_bruta)
  FROM (VALUES (1, timestamp '2024-11-22', 311, 4120, 182450.00, 179.00),
               (2, timestamp '2024-11-22', 312, 4180, 182629.00, 89.50)) r (id, dia, crz, coo, grande_total, venda_bruta)
 ORDER BY r.id;

-- The coupons (2D, series ECF1) and the CF-e (59) of the shop, and the paper sale.
SELECT demo.venda_do_acougue(d.modelo, CASE d.modelo WHEN '59' THEN 'CFE' ELSE 'NF' END, d.serie, d.numero,
                             timestamp '2024-11-01' + (d.dia - 1) * interval '1 day', d.quantidade, 0, d.chave, d.cupom)
  FROM (VALUES (1, '4101', '2D', 'ECF1', 22, 2.0, NULL, NULL), (2, '4102', '2D', 'ECF1', 22, 3.0, NULL, NULL),
               (3, '4150', '2D', 'ECF1', 22, 2.5, NULL, NULL),
               (4, '18', '59', '1', 25, 4.0, '50241147391258000120599000012340000181000185', 1),
               (5, '731', '01', '1', 26, 40.0, NULL, NULL)) d (n, numero, modelo, serie, dia, quantidade, chave, cupom)
 ORDER BY d.n;
UPDATE norda_nfe.nota_fiscal n
   SET (id_entidade, cpf_cnpj, rg_inscricao) =
           (SELECT en.codigo_entidade, en.cpf_cnpj, en.rg_inscricao FROM norda_ven.entidade en
             WHERE en.codigo_entidade = (SELECT min(codigo_entidade) FROM norda_ven.entidade
                                          WHERE uf = 'MS' AND tipo_entidade = 'J' AND codigo_entidade <> 900)),
       modalidade_frete = 0, observacoes = 'ENTREGA NA FAZENDA SANTA RITA, ESTRADA MS-080 KM 12',
       placa_veiculo = 'HRT4J21', uf_placa = 'MS', quantidade_volumes = 4, peso_bruto = 1210.5, peso_liquido = 1200
 WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731';

-- The paper sale: delivered at the buyer's farm, paid in two titles of which the one due first has
-- two instalments.
INSERT INTO norda_ven.pedido (id_pedido, id_entidade, id_cidade_entrega)
SELECT 1, n.id_entidade, (SELECT min(id_cidade) FROM norda_fin.cidade WHERE uf = 'MS')
  FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731';
INSERT INTO norda_mat.nota_saida (id_nota_fiscal, id_pedido)
SELECT n.id_nota_fiscal, 1 FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731'
ON CONFLICT (id_nota_fiscal) DO UPDATE SET id_pedido = 1;
INSERT INTO norda_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao)
VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING;
INSERT INTO norda_fin.titulo_receber (id_titulo_receber, numero_titulo, sequencial_especie_titulo, data_vencimento, valor)
SELECT t.id, t.numero, e.sequencial_especie_titulo, t.vencimento, t.valor
  FROM (VALUES (1, 731, date '2024-12-26', 500.00), (2, 731, date '2025-01-26', 432.00),
               (3, 732, date '2025-02-10', 500.00)) t (id, numero, vencimento, valor)
  JOIN norda_fin.especie_titulo e ON e.codigo_especie = 'DUP';
INSERT INTO norda_fin.relacionamento_titulo_receber (id_titulo_receber, id_nota_fiscal)
SELECT t.id, n.id_nota_fiscal
  FROM norda_nfe.nota_fiscal n, (VALUES (1), (2), (3)) t (id)
 WHERE n.codigo_empresa = 1 AND n.modelo = '01' AND n.documento = '731';
