-- The accounting office of the Mato Grosso do Sul months is an active supplier with an e-mail, and
-- the group keeps block K from the middle of its demo year on.
UPDATE norda_ven.entidade
   SET nome_fantasia = 'HORIZONTE CONTABIL', email = 'fiscal@horizonte-contabil.example'
 WHERE codigo_entidade = 900;
UPDATE norda_fis.empresa
   SET data_vigencia_bloco_k = (SELECT min(data_inicial) + interval '6 months'
                                  FROM norda_fis.apuracao_icms WHERE codigo_empresa = 1)
 WHERE codigo_empresa IN (1, 2);
