-- Owner schemas of the ERP and one schema per server package (a package's routines live in
-- the schema of the package's name: pkg_zanto.get_empresa(), pkg_pesagem.peso_romaneio(...)).
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
CREATE SCHEMA IF NOT EXISTS zanto;
CREATE SCHEMA IF NOT EXISTS zanto_pec;
CREATE SCHEMA IF NOT EXISTS zanto_ven;
CREATE SCHEMA IF NOT EXISTS zanto_fis;
CREATE SCHEMA IF NOT EXISTS zanto_fro;
CREATE SCHEMA IF NOT EXISTS zanto_rh;
CREATE SCHEMA IF NOT EXISTS zanto_mat;
CREATE SCHEMA IF NOT EXISTS zanto_pcp;

CREATE SCHEMA IF NOT EXISTS pkg_zanto;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_pesagem;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
CREATE SCHEMA IF NOT EXISTS pkg_parametro_balanca_item;
