-- The adjustment codes of the C197/D197 lines the CAT 66/2018 comparison computes, by CST (as
-- "000") and note kind (S outgoing, E incoming); the company fills it with its state's codes.
CREATE TABLE norda_fis.portaria_cat66_codigo (
    cst        varchar(3) NOT NULL,
    tipo_nota  char(1) NOT NULL CHECK (tipo_nota IN ('S', 'E')),
    cod_ajuste varchar(10) NOT NULL,
    descricao  varchar(500) NOT NULL,
    PRIMARY KEY (cst, tipo_nota)
);
