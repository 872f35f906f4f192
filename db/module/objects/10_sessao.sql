-- Session context: national settings, current company, screen and company permissions.
-- The routines that change the session are procedures (CALL pkg_zanto.set_empresa(7)), the
-- ones that answer are functions (SELECT pkg_zanto.get_empresa()).
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

-- Databases built before these routines became procedures hold functions of the same
-- names, which CREATE OR REPLACE PROCEDURE cannot replace.
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN SELECT p.oid::regprocedure
             FROM pg_catalog.pg_proc p
             JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
            WHERE p.prokind = 'f'
              AND (n.nspname, p.proname) IN (('zanto', 'set_nls_parameters'), ('pkg_zanto', 'set_empresa'),
                   ('pkg_parametro_balanca_item', 'setar_porta_serial_balanca'),
                   ('pkg_inconsistencia_contabil', 'grava_inconsistencia'),
                   ('pkg_inconsistencia_contabil', 'zera_inconsistencia')) LOOP
    EXECUTE format('DROP FUNCTION %s', f);
  END LOOP;
END
$$;

-- Brazilian conventions for the session. DateStyle keeps ISO output (the client library
-- parses ISO dates) and reads ambiguous input dates day first (25/12/2024). lc_numeric only
-- changes to_char's D and G; the locale is taken when the server has it, else left alone.
-- (The module's own settings, lock_timeout, jit and standard_conforming_strings, are set per
-- transaction by the module itself: the session is the host's.)
CREATE OR REPLACE PROCEDURE zanto.set_nls_parameters()
LANGUAGE plpgsql
AS $$
DECLARE
  v_locale text;
BEGIN
  PERFORM pg_catalog.set_config('datestyle', 'ISO, DMY', false);
  FOREACH v_locale IN ARRAY ARRAY['pt_BR.UTF-8', 'pt_BR.utf8', 'pt_BR'] LOOP
    BEGIN
      PERFORM pg_catalog.set_config('lc_numeric', v_locale, false);
      EXIT;
    EXCEPTION WHEN invalid_parameter_value THEN
      NULL;
    END;
  END LOOP;
END
$$;

-- The text of a date where a statement joins a date to a text: the database's setting
-- zanto.formato_data (a to_char pattern, e.g. 'DD/MM/YYYY HH24:MI'), else the server's own
-- text of the value.
CREATE OR REPLACE FUNCTION zanto.data_texto(p_data timestamp)
RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN COALESCE(pg_catalog.current_setting('zanto.formato_data', true), '') = ''
              THEN CAST(p_data AS text)
              ELSE pg_catalog.to_char(p_data, pg_catalog.current_setting('zanto.formato_data', true)) END
$$;

-- The current company is the session setting zanto.empresa. Like any setting changed inside
-- a transaction, it reverts when that transaction is rolled back.
CREATE OR REPLACE PROCEDURE pkg_zanto.set_empresa(p_codigo_empresa numeric)
LANGUAGE plpgsql
AS $$
BEGIN
  PERFORM pg_catalog.set_config('zanto.empresa',
                                COALESCE(pg_catalog.trunc(p_codigo_empresa)::bigint::text, ''),
                                false);
END
$$;

-- The session's company; 1 when none was set (the same default the module uses for a
-- missing or non-numeric "DEFAULT COMPANY").
CREATE OR REPLACE FUNCTION pkg_zanto.get_empresa()
RETURNS integer
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v text := pg_catalog.current_setting('zanto.empresa', true);
BEGIN
  IF v IS NULL OR v !~ '^\s*-?[0-9]{1,9}\s*$' THEN
    RETURN 1;
  END IF;
  RETURN v::integer;
END
$$;

-- Screen permission flag of the session user: the user's own row of zanto.permissao_tela
-- decides; without one, the rows of the roles the user belongs to, the most permissive
-- winning; without any row, null (allowed).
CREATE OR REPLACE FUNCTION zanto.permissao_tela_flag(p_flag text)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  WITH linhas AS (
    SELECT p.usuario,
           CASE p_flag WHEN 'I' THEN p.no_insert WHEN 'U' THEN p.no_update ELSE p.no_delete END AS flag
      FROM zanto.permissao_tela p
      JOIN pg_catalog.pg_roles r ON r.rolname = p.usuario
     WHERE pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER'))
  SELECT COALESCE((SELECT flag FROM linhas WHERE usuario = session_user),
                  (SELECT pg_catalog.min(flag) FROM linhas))
$$;

CREATE OR REPLACE FUNCTION pkg_zanto.get_no_insert()
RETURNS numeric LANGUAGE sql STABLE
AS $$ SELECT zanto.permissao_tela_flag('I') $$;

CREATE OR REPLACE FUNCTION pkg_zanto.get_no_update()
RETURNS numeric LANGUAGE sql STABLE
AS $$ SELECT zanto.permissao_tela_flag('U') $$;

CREATE OR REPLACE FUNCTION pkg_zanto.get_no_delete()
RETURNS numeric LANGUAGE sql STABLE
AS $$ SELECT zanto.permissao_tela_flag('D') $$;

-- 1 when the session user may work with the company: a row of zanto.usuario_empresa for
-- the user or one of the user's roles names the company or every company (null); a
-- superuser may work with every company. 0 otherwise.
CREATE OR REPLACE FUNCTION zanto.permissao_empresa(p_codigo_empresa numeric)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT CASE
           WHEN p_codigo_empresa IS NULL THEN 0
           WHEN (SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user) THEN 1
           WHEN EXISTS (SELECT 1
                          FROM zanto.usuario_empresa ue
                          JOIN pg_catalog.pg_roles r ON r.rolname = ue.usuario
                         WHERE (ue.codigo_empresa = p_codigo_empresa OR ue.codigo_empresa IS NULL)
                           AND pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER')) THEN 1
           ELSE 0
         END
$$;
