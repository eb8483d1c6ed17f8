-- Host schema norda_pcp: its tables, views and sequences are added as the windows that read them are built.
CREATE SCHEMA IF NOT EXISTS norda_pcp;
