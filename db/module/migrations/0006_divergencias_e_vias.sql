-- The tickets printed of each weighing and the yard's age limits (their routines and triggers
-- are in objects/70_vias_e_avisos.sql). Every statement leaves an existing object as it is, so
-- a re-run changes nothing.
SET client_min_messages = warning;

-- ------------------------------------------------------------------ ticket copies
-- Every ticket printed of a weighing: the first is the original (via 1), each later one a copy
-- ("2ª VIA", ...). Written only by pkg_pesagem.registrar_impressao, which numbers the copies
-- on the server; logins read the rows of the weighings they see.
CREATE TABLE IF NOT EXISTS zanto_pec.pesagem_impressao (
  id_impressao     bigint GENERATED ALWAYS AS IDENTITY,
  id_pesagem       integer      NOT NULL,
  via              integer      NOT NULL,
  formato          varchar(10)  NOT NULL,
  estacao          varchar(100) NOT NULL,
  usuario          varchar(63)  NOT NULL DEFAULT session_user,
  data_impressao   timestamp(0) NOT NULL DEFAULT CAST(clock_timestamp() AS timestamp(0)),
  CONSTRAINT pk_pesagem_impressao PRIMARY KEY (id_impressao),
  CONSTRAINT uk_pesagem_impressao_via UNIQUE (id_pesagem, via),
  CONSTRAINT ck_pesagem_impressao_via CHECK (via >= 1),
  CONSTRAINT ck_pesagem_impressao_formato CHECK (formato IN ('PAGINA', 'TEXTO'))
);
ALTER TABLE zanto_pec.pesagem_impressao ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_pec.pesagem_impressao FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_pec.pesagem_impressao;
CREATE POLICY empresa_permitida ON zanto_pec.pesagem_impressao
  USING (EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = pesagem_impressao.id_pesagem));

-- ------------------------------------------------------------------ the yard
-- Minutes a truck may stay on site, since its first weighing, before the station's yard view
-- shows it as late (atencao) and as overdue (alerta); empty or 0: 60 and 120.
ALTER TABLE zanto_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS patio_minutos_atencao integer;
ALTER TABLE zanto_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS patio_minutos_alerta integer;

GRANT SELECT ON zanto_pec.pesagem_impressao TO zanto_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON zanto_pec.pesagem_impressao TO zanto_admin;

-- The yard reads a company's open weighings (never many) without reading its history.
CREATE INDEX IF NOT EXISTS ix_pesagem_aberta ON zanto_pec.pesagem (codigo_empresa)
  WHERE COALESCE(cancelado, 0) = 0 AND (COALESCE(peso_bruto, 0) = 0 OR COALESCE(tara, 0) = 0);
