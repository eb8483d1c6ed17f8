-- December 2016, the month of layout 010 the demo exports: a sale booked after its month (COD_SIT 01)
-- and the complementary note of its price, booked late too (COD_SIT 07), as in November 2024
-- (80_extemporaneas.sql). The run counts their ICMS as a special debit; the 2.0.18 file puts it in
-- E110's DEB_ESP and pays it with an E116 line of its own.
SELECT demo.complementar_extemporanea(demo.venda_extemporanea(1, DATE '2016-12-01'));
