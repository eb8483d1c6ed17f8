-- The slaughter and curing lines of the Mato Grosso do Sul group, and two orders of October 2024
-- still open long past their production days: that month's EFD file with block K waits for them.
INSERT INTO norda_pcp.linha_producao (id_linha_producao, descricao, dias_producao) VALUES
    (1, 'ABATE E DESOSSA', 2),
    (2, 'CURA DE EMBUTIDOS', 21);
INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, situacao,
                                  data_fechamento) VALUES
    (3051, 1, 1, '2024-10-07', 'A', '2024-10-09'),
    (3058, 1, 1, '2024-10-14', 'A', NULL),
    (3072, 1, 2, '2024-10-21', 'A', NULL),
    (3090, 1, 1, '2024-10-28', 'C', NULL);
