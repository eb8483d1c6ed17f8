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

-- The payment and freight indicators the host kept for the files up to June 2012, which the layout of
-- January to June 2012 writes as stored: each note of June 2012 gets those of its own payment form
-- and freight mode, in those layouts' codes (payment 9 for "other", freight 0 by a third party).
UPDATE norda_nfe.nota_fiscal
   SET ind_pgto = CASE forma_pagamento WHEN 0 THEN '0' WHEN 1 THEN '1' WHEN 2 THEN '9' END,
       identificador_frete = CASE modalidade_frete WHEN 0 THEN '1' WHEN 1 THEN '2' WHEN 2 THEN '0' ELSE '9' END
 WHERE ind_pgto IS NULL
   AND CASE tipo_documento WHEN 0 THEN data_saida_entrada ELSE data_emissao END >= DATE '2012-06-01'
   AND CASE tipo_documento WHEN 0 THEN data_saida_entrada ELSE data_emissao END < DATE '2012-07-01';
