-- The documents of every demo month, made by the month generator: a few hundred item lines a
-- month for the meat-processing company, fewer for its boning establishment and the wholesaler.
SELECT sum(g.itens)
  FROM generate_series(0, 12) n, demo.gera_mes(1, (date '2024-01-01' + n * interval '1 month')::date, 300 + 7 * n) g;
SELECT sum(g.itens)
  FROM generate_series(0, 12) n, demo.gera_mes(2, (date '2024-01-01' + n * interval '1 month')::date, 120 + 3 * n) g;
SELECT sum(g.itens)
  FROM generate_series(0, 2) n, demo.gera_mes(3, (date '2024-10-01' + n * interval '1 month')::date, 200 + 10 * n) g;
