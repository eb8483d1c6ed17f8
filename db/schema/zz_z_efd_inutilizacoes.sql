-- Stand-ins of the host's voided NF-e and NFC-e numbers, as the EFD 3.0.8 file lists them in C100.

-- The operation a voided NF-e range was meant for (0 incoming, 1 outgoing); empty when the clerk did
-- not say, then the series tells (the company's series parameters below).
ALTER TABLE norda_mat.inutilizacao_nfe ADD COLUMN IF NOT EXISTS indicador_operacao numeric(1);

-- The series a company issues its NF-e under, by kind: sales, returns of purchases, returns of raw
-- material, services (outgoing) and raw material bought, returns of sales (incoming).
ALTER TABLE norda_ven.parametros
    ADD COLUMN IF NOT EXISTS serie                   varchar(5),
    ADD COLUMN IF NOT EXISTS serie_devolucao_entrada varchar(5),
    ADD COLUMN IF NOT EXISTS serie_dev_materia_prima varchar(5),
    ADD COLUMN IF NOT EXISTS serie_nfse              varchar(5),
    ADD COLUMN IF NOT EXISTS serie_materia_prima     varchar(5),
    ADD COLUMN IF NOT EXISTS serie_devolucao_saida   varchar(5);

-- NFC-e number ranges voided at the tax authority.
CREATE TABLE IF NOT EXISTS norda_pdv.inutilizacao_nfce (
    id_inutilizacao_nfce numeric(10) PRIMARY KEY,
    codigo_empresa       integer NOT NULL REFERENCES norda_fis.empresa,
    serie                varchar(5) NOT NULL,
    numero_inicial       numeric(10) NOT NULL,
    numero_final         numeric(10) NOT NULL,
    data_criacao         timestamp(0) NOT NULL
);

-- Each voided number of the ranges voided in the period (its first and last day, the last one
-- whole), of every company: the caller keeps its companies' rows.
CREATE SCHEMA IF NOT EXISTS pkg_inutilizacao_nfe;
CREATE OR REPLACE FUNCTION pkg_inutilizacao_nfe.ppl_inutilizacao_nfe(p_data_inicial timestamp, p_data_final timestamp)
RETURNS TABLE (codigo_empresa integer, serie varchar, numero varchar, indicador_operacao numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_inutilizacao_nfe.ppl_inutilizacao_nfe');
    RETURN QUERY SELECT i.codigo_empresa, i.serie, CAST(n.numero AS varchar), CAST(i.indicador_operacao AS numeric)
                   FROM norda_mat.inutilizacao_nfe i
                  CROSS JOIN LATERAL generate_series(i.numero_inicial, i.numero_final) AS n(numero)
                  WHERE i.data_criacao >= p_data_inicial AND i.data_criacao < p_data_final + interval '1 day'
                  ORDER BY i.codigo_empresa, i.serie, n.numero;
END;
$$;

CREATE SCHEMA IF NOT EXISTS pkg_inutilizacao_nfce;
CREATE OR REPLACE FUNCTION pkg_inutilizacao_nfce.ppl_inutilizacao_nfce(p_data_inicial timestamp, p_data_final timestamp)
RETURNS TABLE (codigo_empresa integer, serie varchar, numero varchar, indicador_operacao numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM norda.falha_simulada('pkg_inutilizacao_nfce.ppl_inutilizacao_nfce');
    RETURN QUERY SELECT i.codigo_empresa, i.serie, CAST(n.numero AS varchar), CAST(1 AS numeric)
                   FROM norda_pdv.inutilizacao_nfce i
                  CROSS JOIN LATERAL generate_series(i.numero_inicial, i.numero_final) AS n(numero)
                  WHERE i.data_criacao >= p_data_inicial AND i.data_criacao < p_data_final + interval '1 day'
                  ORDER BY i.codigo_empresa, i.serie, n.numero;
END;
$$;
