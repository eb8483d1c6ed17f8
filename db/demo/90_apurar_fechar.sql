-- Every demo month assessed from its documents and entries as Ana does it in the workbench, one after
-- the other: "&Apurar" the day after the month ends, the payment data of the states the run found
-- typed where the month has something to pay them, and "Fechar" four days later for the months the
-- demo shows closed: the Mato Grosso do Sul group's January to November 2024 and Santa Catarina's
-- December. December 2024 and January 2025 stay open (a month closes only after the one before it),
-- São Paulo's quarter too; February 2025's halves are assessed by their own button, the first
-- assessing the month for the days no half covers.
DO $$
DECLARE
    a record;
BEGIN
    FOR a IN SELECT m.* FROM norda_fis.apuracao_icms m
              WHERE m.tipo = 'P'
                AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                                 WHERE r.id_apuracao_icms_parcial = m.id_apuracao_icms
                                    OR r.id_apuracao_icms_principal = m.id_apuracao_icms)
              ORDER BY m.codigo_empresa, m.data_inicial LOOP
        PERFORM demo.apura_mes(a.id_apuracao_icms, a.data_final + interval '1 day 9 hours');
        PERFORM demo.pagamento_estados(a.id_apuracao_icms, a.data_final + interval '9 days');
        IF (a.codigo_empresa = 1 AND a.data_inicial < timestamp '2024-12-01') OR a.codigo_empresa = 4 THEN
            PERFORM demo.fecha_mes(a.id_apuracao_icms, a.data_final + interval '5 days 16 hours');
        END IF;
    END LOOP;
    FOR a IN SELECT h.* FROM norda_fis.apuracao_icms h
               JOIN norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_parcial = h.id_apuracao_icms
              ORDER BY h.codigo_empresa, h.data_inicial LOOP
        PERFORM demo.apura_parcial(a.id_apuracao_icms, a.data_final + interval '1 day 9 hours');
    END LOOP;
END;
$$;
