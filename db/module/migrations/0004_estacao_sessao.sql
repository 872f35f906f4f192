-- The workstation each live session works for. Every statement leaves an existing object as
-- it is, so a re-run changes nothing.

-- One row per workstation (its name, as zanto_pcp.parametro_balanca.estacao holds it): the
-- session (backend pid) that declared it at log-in. The row counts while that session lives;
-- pkg_parametro_balanca_item.declarar_estacao tells a live one (it holds its advisory lock)
-- from one left by a session that ended, and replaces the latter. Written only by that
-- routine: the station's scale settings (the detected serial port) change only for the
-- session that declared the station.
CREATE TABLE IF NOT EXISTS zanto_pcp.estacao_sessao (
  estacao          varchar(100) NOT NULL,
  pid              integer      NOT NULL,
  usuario          varchar(63)  NOT NULL DEFAULT session_user,
  data_declaracao  timestamp(3) NOT NULL DEFAULT clock_timestamp(),
  CONSTRAINT pk_estacao_sessao PRIMARY KEY (estacao)
);
CREATE INDEX IF NOT EXISTS ix_estacao_sessao_pid ON zanto_pcp.estacao_sessao (pid);
