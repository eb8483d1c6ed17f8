-- Host schema norda_mat: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_mat;
