-- Block K of the EFD (production and stock control).

-- The stock balance of a material in a warehouse of a company at a day: the host's set-returning
-- function, over the warehouses' stock ledger (one row, PESO the quantity held).
CREATE SCHEMA IF NOT EXISTS pkg_saldo_estoque;
CREATE OR REPLACE FUNCTION pkg_saldo_estoque.ppl_saldo_estoque_atual(p_codigo_empresa integer,
                                                                      p_codigo_almoxarifado numeric,
                                                                      p_codigo_material numeric, p_data timestamp)
RETURNS TABLE (codigo_empresa integer, codigo_almoxarifado numeric, codigo_material numeric, peso numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_saldo_estoque.ppl_saldo_estoque_atual');
    RETURN QUERY
        SELECT p_codigo_empresa, p_codigo_almoxarifado, p_codigo_material,
               coalesce((SELECT s.quantidade FROM norda_mat.saldo_almoxarifado s
                          WHERE s.codigo_material = p_codigo_material AND s.codigo_almoxarifado = p_codigo_almoxarifado
                            AND s.data <= p_data
                          ORDER BY s.data DESC LIMIT 1), 0);
END;
$$;
