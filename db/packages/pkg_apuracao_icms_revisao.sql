-- What the invoice review asks of the database: the presumed-credit columns of the items a clerk
-- selected, changed in one call.

-- Sets, on the items listed under key 99 of the session's scratch table, each column whose flag is
-- 1: the document and assessment adjustment codes (an empty code clears it), the history (0 clears
-- it), the rate (0 clears it); with p_atualiza_base_valor 1 the base becomes the item's ICMS base
-- and the value base x rate / 100, rounded to cents. tipo 'S' changes the outgoing item tables
-- (products and services), 'E' the incoming one.
CREATE FUNCTION pkg_apuracao_icms.altera_credpresumido_outorgado(
    p_atualiza_cod_ajuste_doc numeric, p_cod_ajuste_doc varchar, p_atualiza_cod_ajuste_apura numeric,
    p_cod_ajuste_apuracao varchar, p_atualiza_historico numeric, p_codigo_historico numeric,
    p_atualiza_aliquota numeric, p_aliquota numeric, p_atualiza_base_valor numeric, tipo varchar)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    t text;
    tabelas text[];
BEGIN
    PERFORM norda.falha_simulada('pkg_apuracao_icms.altera_credpresumido_outorgado');
    IF tipo = 'S' THEN
        tabelas := ARRAY['norda_ven.item_saida_produto', 'norda_mat.item_nota_servico'];
    ELSIF tipo = 'E' THEN
        tabelas := ARRAY['norda_mat.item_entrada'];
    ELSE
        RAISE EXCEPTION 'Tipo de nota % inválido (S saídas, E entradas).', coalesce(tipo, 'nulo');
    END IF;
    IF p_atualiza_aliquota = 1 AND (coalesce(p_aliquota, 0) < 0 OR coalesce(p_aliquota, 0) > 100) THEN
        RAISE EXCEPTION 'Alíquota % fora do intervalo de 0 a 100.', p_aliquota;
    END IF;
    IF p_atualiza_historico = 1 AND coalesce(p_codigo_historico, 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM norda_fis.historico_icms h WHERE h.id_historico_icms = p_codigo_historico) THEN
        RAISE EXCEPTION 'Código Histórico % inválido ou não cadastrado.', p_codigo_historico;
    END IF;
    FOREACH t IN ARRAY tabelas LOOP
        EXECUTE format(
            'UPDATE %s i SET
                 cod_ajuste_credito_presumido = CASE WHEN $1 = 1 THEN nullif(trim($2), '''') ELSE i.cod_ajuste_credito_presumido END,
                 cod_ajuste_presumido_apuracao = CASE WHEN $3 = 1 THEN nullif(trim($4), '''') ELSE i.cod_ajuste_presumido_apuracao END,
                 id_historico_cred_presumido = CASE WHEN $5 = 1 THEN nullif($6, 0) ELSE i.id_historico_cred_presumido END,
                 aliquota_credito_presumido = CASE WHEN $7 = 1 THEN nullif($8, 0) ELSE i.aliquota_credito_presumido END,
                 base_credito_presumido = CASE WHEN $9 = 1 THEN i.base_calculo_icms ELSE i.base_credito_presumido END,
                 valor_credito_presumido = CASE WHEN $9 = 1
                     THEN round(i.base_calculo_icms * coalesce(CASE WHEN $7 = 1 THEN $8 ELSE i.aliquota_credito_presumido END, 0) / 100, 2)
                     ELSE i.valor_credito_presumido END
              WHERE i.id_item_nota IN (SELECT c.numero FROM norda.clausula_in c WHERE c.chave = 99)', t)
        USING p_atualiza_cod_ajuste_doc, p_cod_ajuste_doc, p_atualiza_cod_ajuste_apura, p_cod_ajuste_apuracao,
              p_atualiza_historico, p_codigo_historico, p_atualiza_aliquota, p_aliquota, p_atualiza_base_valor;
    END LOOP;
END;
$$;
