-- The installation's ledger account of the inventory lines (H010's COD_CTA) when the clerk chose
-- none, as text: "246" unless the installation sets another.
ALTER TABLE norda.config_norda
    ADD COLUMN IF NOT EXISTS conta_padrao_inventario varchar(60) DEFAULT '246';
UPDATE norda.config_norda SET conta_padrao_inventario = '246' WHERE conta_padrao_inventario IS NULL;
