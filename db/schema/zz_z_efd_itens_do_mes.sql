-- The month's item rows an EFD run reads, read once at the run's start instead of once per record:
-- the rows of the two halves of the item view (norda_fis.v_nota_saida_icms and
-- norda_fis.v_nota_entrada_icms) of the given companies' notes issued or entered in the period, each
-- half in a temporary table of the session, and the item view's columns of both together as a
-- temporary view:
--
--   pg_temp.efd_nota_saida_mes    the outgoing half's rows
--   pg_temp.efd_nota_entrada_mes  the incoming half's rows
--   pg_temp.efd_nota_item_mes     the item view's rows (both halves, the item view's columns)
--   pg_temp.efd_nota_mes          the notes of those rows, one row each: the item view's columns of
--                                 the note (those before the item's own, id_item_nota on)
--
-- The rows are the views' own, computed once by the views themselves: the run's sources that take
-- the month's notes read them with the filters they would put on the views. Given p_colunas, the
-- tables keep only those of the views' columns (and the ones this function reads): the run passes
-- every name its sources' texts carry, so a source finds every column it names, the views compute
-- none that no source reads, and each source reads narrower rows. The columns the sources filter,
-- join and group by come first (v_chaves), the others in the views' order: the server reaches a
-- column of a row by stepping over every column before it, and nearly every source tests those
-- keys on each of the month's rows.
-- The records that take the month's notes (C100's and the records under its notes, the texts of
-- block 0) read the note table: one row per note, filled from the item rows, instead of a DISTINCT
-- over every item line of the month in each of them.
-- Given p_ordem, the note table numbers its notes (column ordem_nota: 1, 2, ... with no gaps or ties)
-- by that order, a list of sort keys over the note table's columns named as n.col (the caller's own
-- text, never a value): a source of the month's many notes then sorts them by one integer, where the
-- keys it stands for compare their texts at nearly every step (a day holds many notes).
-- Temporary tables are the session's alone, so two clerks exporting at once never see each other's
-- rows; they go with the transaction, and a second call in the same transaction makes them again.
-- Returns the rows read.
--
-- Temporary tables have no statistics until analysed, and the planner needs them to tell the few
-- rows of a filter from the many: a coarse sample (the function's statistics target, 900 rows) is
-- enough, and its reading costs in proportion to its size. The dates the sources put a note in the
-- period by are expressions, with statistics of their own.
CREATE FUNCTION norda_fis.le_itens_do_mes(p_empresas integer[], p_data_inicial timestamp, p_data_final timestamp,
                                          p_colunas text[] DEFAULT NULL, p_ordem text DEFAULT NULL)
RETURNS bigint
LANGUAGE plpgsql SET default_statistics_target = 3 AS $$
DECLARE
    v_metade  text;
    v_colunas text;
    v_linhas  bigint;
    v_item    smallint;
    v_total   bigint := 0;
    -- What the function itself reads: the period, the company, the keys it indexes.
    v_sempre  text[] := ARRAY['id_nota_fiscal', 'codigo_empresa', 'tipo_documento', 'data_emissao',
                              'data_saida_entrada', 'registro_efd'];
    v_chaves  text[] := ARRAY['id_nota_fiscal', 'codigo_empresa', 'tipo_documento', 'registro_efd', 'cod_sit',
                              'data_emissao', 'data_saida_entrada', 'emitente', 'modelo', 'geraregistroitem',
                              'id_item_nota', 'cfop', 'cst_icms', 'aliquota_icms', 'quantidade'];
BEGIN
    IF to_regclass('pg_temp.efd_nota_item_mes') IS NOT NULL THEN
        DROP VIEW pg_temp.efd_nota_item_mes;
    END IF;
    IF to_regclass('pg_temp.efd_nota_mes') IS NOT NULL THEN
        EXECUTE 'DROP TABLE pg_temp.efd_nota_mes';
    END IF;
    FOREACH v_metade IN ARRAY ARRAY['saida', 'entrada'] LOOP
        IF to_regclass(format('pg_temp.efd_nota_%s_mes', v_metade)) IS NOT NULL THEN
            EXECUTE format('DROP TABLE pg_temp.efd_nota_%s_mes', v_metade);
        END IF;
        SELECT string_agg(format('v.%I', a.attname), ', '
                          ORDER BY array_position(v_chaves, a.attname::text), a.attnum) INTO v_colunas
          FROM pg_attribute a
         WHERE a.attrelid = format('norda_fis.v_nota_%s_icms', v_metade)::regclass AND a.attnum > 0
           AND NOT a.attisdropped
           AND (p_colunas IS NULL OR a.attname = ANY (p_colunas) OR a.attname = ANY (v_sempre));
        EXECUTE format('CREATE TEMPORARY TABLE efd_nota_%1$s_mes ON COMMIT DROP AS'
                       ' SELECT %2$s FROM norda_fis.v_nota_%1$s_icms v'
                       '  WHERE v.codigo_empresa = ANY ($1)'
                       '    AND (v.data_emissao >= $2 AND v.data_emissao < $3'
                       '         OR v.data_saida_entrada >= $2 AND v.data_saida_entrada < $3)', v_metade, v_colunas)
            USING p_empresas, p_data_inicial, p_data_final + interval '1 day';
        GET DIAGNOSTICS v_linhas = ROW_COUNT;
        v_total := v_total + v_linhas;
        -- The keys the sources reach rows by: the note (the records under a note's line), and the
        -- record group, so that a source of the few documents of one group (C400, C500, C800, D100,
        -- D500 and theirs) reads them alone and not every item line of the month.
        EXECUTE format('CREATE INDEX ON pg_temp.efd_nota_%s_mes (id_nota_fiscal)', v_metade);
        EXECUTE format('CREATE INDEX ON pg_temp.efd_nota_%s_mes (registro_efd)', v_metade);
        EXECUTE format('CREATE STATISTICS pg_temp.efd_nota_%1$s_mes_periodo'
                       ' ON (CASE tipo_documento WHEN 0 THEN data_saida_entrada ELSE data_emissao END),'
                       '    (CASE tipo_documento WHEN 0 THEN greatest(data_saida_entrada, data_emissao)'
                       '     ELSE data_emissao END)'
                       ' FROM pg_temp.efd_nota_%1$s_mes', v_metade);
        EXECUTE format('ANALYZE pg_temp.efd_nota_%s_mes', v_metade);
    END LOOP;
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY array_position(v_chaves, a.attname::text), a.attnum)
      INTO v_colunas
      FROM pg_attribute a
     WHERE a.attrelid = 'norda_fis.v_nota_item_icms'::regclass AND a.attnum > 0 AND NOT a.attisdropped
       AND (p_colunas IS NULL OR a.attname = ANY (p_colunas) OR a.attname = ANY (v_sempre));
    EXECUTE format('CREATE TEMPORARY VIEW efd_nota_item_mes AS'
                   ' SELECT %1$s FROM pg_temp.efd_nota_saida_mes'
                   ' UNION ALL SELECT %1$s FROM pg_temp.efd_nota_entrada_mes', v_colunas);
    -- A note's columns are the same on each of its rows (the note, its participant, its company):
    -- any row of the note gives them.
    SELECT a.attnum INTO v_item
      FROM pg_attribute a
     WHERE a.attrelid = 'norda_fis.v_nota_item_icms'::regclass AND a.attname = 'id_item_nota';
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO v_colunas
      FROM pg_attribute a
     WHERE a.attrelid = 'pg_temp.efd_nota_item_mes'::regclass AND a.attnum > 0 AND NOT a.attisdropped
       AND a.attname IN (SELECT c.attname FROM pg_attribute c
                          WHERE c.attrelid = 'norda_fis.v_nota_item_icms'::regclass AND c.attnum > 0
                            AND c.attnum < v_item AND NOT c.attisdropped);
    EXECUTE format('CREATE TEMPORARY TABLE efd_nota_mes ON COMMIT DROP AS'
                   ' SELECT n.*%s'
                   '   FROM (SELECT DISTINCT ON (id_nota_fiscal) %s FROM pg_temp.efd_nota_item_mes ORDER BY id_nota_fiscal) n',
                   CASE WHEN p_ordem IS NOT NULL THEN ', row_number() OVER (ORDER BY ' || p_ordem || ') AS ordem_nota' END,
                   v_colunas);
    EXECUTE 'CREATE UNIQUE INDEX ON pg_temp.efd_nota_mes (id_nota_fiscal)';
    EXECUTE 'CREATE INDEX ON pg_temp.efd_nota_mes (registro_efd)';
    EXECUTE 'CREATE STATISTICS pg_temp.efd_nota_mes_periodo'
            ' ON (CASE tipo_documento WHEN 0 THEN data_saida_entrada ELSE data_emissao END),'
            '    (CASE tipo_documento WHEN 0 THEN greatest(data_saida_entrada, data_emissao) ELSE data_emissao END)'
            ' FROM pg_temp.efd_nota_mes';
    EXECUTE 'ANALYZE pg_temp.efd_nota_mes';
    RETURN v_total;
END;
$$;
