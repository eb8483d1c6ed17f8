-- Host schema norda_mat: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_mat;

-- Suppliers: an entity with situacao 'A' is an active supplier.
CREATE TABLE norda_mat.fornecedor (
    id_entidade numeric(10) PRIMARY KEY,
    situacao    char(1) NOT NULL DEFAULT 'A'
);
