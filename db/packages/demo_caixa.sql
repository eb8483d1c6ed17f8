-- The butcher shop of the demo's company 1 (the Mato Grosso do Sul plant): its fiscal printer's Z
-- reductions and the striploin it sells by the kilo at 35,80, on a coupon (2D), a CF-e (59) or a
-- paper note (01), as block C of the EFD files shows them (C400, C800, C100). The months that show
-- the shop call these with their own reductions and documents; the printer and the SAT equipment
-- are the shop's terminals 1 and 2 (70_bloco_c.sql).
CREATE SCHEMA IF NOT EXISTS demo;

-- A Z reduction of the printer, its gross sale under the taxed totalizer (1).
CREATE FUNCTION demo.reducao_z(p_id numeric, p_data timestamp, p_crz numeric, p_coo numeric, p_grande_total numeric,
                               p_venda_bruta numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz, numero_coo,
                                     grande_total, venda_bruta)
    VALUES (p_id, 1, 1, p_data, 1, p_crz, p_coo, p_grande_total, p_venda_bruta);
    INSERT INTO norda_fis.reducao_z_item (id_reducao_z_item, id_reducao_z, id_tipo_totalizador_ecf, valor_acumulado)
    VALUES (p_id, p_id, 1, p_venda_bruta);
END;
$$;

-- A sale of p_quantidade kg of striploin on the document p_modelo/p_serie/p_numero of the day p_dia,
-- with its one line, taxed at 17 % with PIS and COFINS; its id. A CF-e is authorised (100), or
-- annulled (101) when p_cancelada is 1, under the access key p_chave (by default the company's own
-- for the document) and is the coupon p_cupom of the SAT equipment.
CREATE FUNCTION demo.venda_do_acougue(p_modelo text, p_especie text, p_serie text, p_numero text, p_dia timestamp,
                                      p_quantidade numeric, p_cancelada int DEFAULT 0, p_chave text DEFAULT NULL,
                                      p_cupom numeric DEFAULT NULL) RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
    v_total numeric := round(p_quantidade * 35.80, 2);
    v_nota  numeric;
BEGIN
    INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, documento,
                                       data_emissao, data_saida_entrada, uf, chave_acesso, codigo_status_sefaz,
                                       cancelada, forma_pagamento, modalidade_frete, valor_total, total_produtos)
    SELECT 1, 1, 0, p_modelo, p_especie, p_serie, p_numero, p_dia, p_dia, 'MS',
           CASE WHEN p_modelo = '59'
                THEN coalesce(p_chave, demo.chave_acesso('MS', p_dia, e.cgc, p_modelo, p_serie, p_numero)) END,
           CASE WHEN p_modelo = '59' THEN CASE p_cancelada WHEN 1 THEN 101 ELSE 100 END END, p_cancelada, 0, 9,
           v_total, v_total
      FROM norda_fis.empresa e
     WHERE e.codigo_empresa = 1
    RETURNING id_nota_fiscal INTO v_nota;
    INSERT INTO norda_ven.item_saida_produto (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao,
        unidade_medida, codigo_ncm, cfop, cst_icms, quantidade, valor_unitario, total_item, valor_contabil,
        base_calculo_icms, aliquota_icms, valor_icms, aliquota_pis, valor_pis, aliquota_cofins, valor_cofins)
    SELECT v_nota, 1, p.codigo_produto, m.codigo_material, m.nome, m.unidade_medida, c.codigo_ncm, 5102, '000',
           p_quantidade, 35.80, v_total, v_total, v_total, 17, round(p_quantidade * 35.80 * 0.17, 2),
           1.65, round(p_quantidade * 35.80 * 0.0165, 2), 7.60, round(p_quantidade * 35.80 * 0.076, 2)
      FROM norda_ven.produto p
      JOIN norda_mat.material m ON m.codigo_material = p.codigo_material
      LEFT JOIN norda_mat.classificacao_fiscal c ON c.id_classificacao_fiscal = m.id_classificacao_fiscal
     WHERE p.codigo_produto = 'G7001';
    IF p_modelo = '59' THEN
        INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (p_cupom, v_nota, 2);
    END IF;
    RETURN v_nota;
END;
$$;
