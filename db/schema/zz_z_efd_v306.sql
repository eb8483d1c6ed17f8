-- The type of a card fee: "C" a credit card's, "D" a debit card's (the card receipts by type of the
-- EFD of 2021, record 1600).
ALTER TABLE norda_pdv.cartao_tarifa ADD COLUMN IF NOT EXISTS tipo_tarifa char(1) CHECK (tipo_tarifa IN ('C', 'D'));
