-- The boning plant (company 2, of the same CNPJ and state registration as the slaughterhouse) in the
-- months of 2012 to 2022 the demo exports (June 2012 and the Decembers): it sells and buys on NF-e,
-- pays its carriers' CT-e and its electricity bill, as in December 2009 to 2011. The group's one
-- assessment of each month is company 1's; the run counts the plant's documents in it
-- (90_apurar_fechar.sql) and each month's file declares them. From the month generator, loaded
-- after the months' own files so their picks of company 1's notes stay as they were; 72 lines are the
-- generator's first 24 notes, the electricity bill the last.
SELECT to_char(m, 'YYYY-MM') AS mes, sum(g.notas) AS notas, sum(g.itens) AS itens
  FROM (SELECT DATE '2012-06-01' UNION ALL SELECT make_date(a, 12, 1) FROM generate_series(2012, 2022) AS a) AS x(m),
       LATERAL demo.gera_mes(2, x.m, 72) g
 GROUP BY m ORDER BY m;
