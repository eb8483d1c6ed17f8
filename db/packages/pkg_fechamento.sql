-- The closing control of the host: whether a company's month is locked for the rows of a table.
CREATE SCHEMA IF NOT EXISTS pkg_fechamento;

-- 'S' when the month of p_data is locked for p_tabela of the company, else 'N'. The key and kind
-- of the row asked about do not change the answer here. An unknown table raises.
CREATE FUNCTION pkg_fechamento.consulta_fechamento(p_codigo_empresa numeric, p_data timestamp, p_tabela text,
                                                   p_chave numeric, p_tipo text) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_fechamento.consulta_fechamento');
    IF p_tabela IS NULL OR to_regclass(lower(trim(p_tabela))) IS NULL THEN
        RAISE EXCEPTION 'Tabela desconhecida no controle de fechamento: %', coalesce(p_tabela, '<nula>');
    END IF;
    RETURN CASE WHEN EXISTS (SELECT 1 FROM norda_fis.controle_fechamento c
                              WHERE c.codigo_empresa = p_codigo_empresa
                                AND c.tabela = upper(trim(p_tabela))
                                AND c.mes = date_trunc('month', p_data))
                THEN 'S' ELSE 'N' END;
END;
$$;
