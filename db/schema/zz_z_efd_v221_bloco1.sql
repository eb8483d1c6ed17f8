-- A card receipt's own card operator, which the 2018 and older files match with its fee's (1600).
ALTER TABLE norda_pdv.cupom_recebimento
    ADD COLUMN IF NOT EXISTS id_cartao_operadora numeric(10) REFERENCES norda_pdv.cartao_operadora;
