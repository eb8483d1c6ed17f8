-- What the EFD file of the demo months says of the companies and of the accounting office: trade
-- names, addresses, municipal registrations and contacts.
UPDATE norda_fis.empresa
   SET nome_fantasia = 'FRIGORIFICO ARARIPE', inscricao_municipal = '0045871', endereco = 'RUA 14 DE JULHO',
       numero = '1500', bairro = 'CENTRO', email = 'fiscal@valedoararipe.example'
 WHERE codigo_empresa IN (1, 2);
UPDATE norda_fis.empresa
   SET nome_fantasia = 'CARNES PIRATININGA', inscricao_municipal = '3.456.789-0', endereco = 'AVENIDA PAULISTA',
       numero = '900', bairro = 'BELA VISTA', email = 'fiscal@piratininga.example'
 WHERE codigo_empresa = 3;
-- The office's accountant, whose e-mail 0100 gives (the layouts of 2012 give hers alone).
INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, email)
VALUES (902, 'MARTA ELISA CAVALCANTI', 'F', '529.982.247-25', 'marta@horizonte-contabil.example');
UPDATE norda_ven.entidade
   SET tipo_entidade = 'J', cpf_cnpj = '11.222.333/0001-81', cep = '79002000', endereco = 'RUA DOM AQUINO',
       numero = '210', bairro = 'CENTRO', id_cidade = (SELECT id_cidade FROM norda_fin.cep WHERE cep = '79002000'),
       telefone = '(67) 3322-4455'
 WHERE codigo_entidade = 900;
