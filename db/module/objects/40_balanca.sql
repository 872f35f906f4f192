-- The workstation a session works for, and the serial port found for its scale (port
-- detection). The scale parameters are read-only to the operators: a station's port changes
-- only through setar_porta_serial_balanca, on the session that declared that station at
-- log-in (or by an administrator), never by another station.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

-- A declaring session holds the session-level advisory lock (7410427, its pid) until it ends:
-- a declaration whose session still holds it is live, one left by an ended session is not
-- (a later backend with the same pid holds no such lock unless it declared too).
CREATE OR REPLACE FUNCTION zanto_pcp.sessao_estacao_viva(p_pid integer)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks l
                  WHERE l.locktype = 'advisory' AND l.granted AND l.pid = p_pid
                    AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d
                                       WHERE d.datname = pg_catalog.current_database())
                    AND l.classid = CAST(7410427 AS oid) AND l.objid = CAST(p_pid AS oid) AND l.objsubid = 2)
$$;

-- The module declares, once per session at log-in, the workstation it runs on (the name its
-- scale parameters are kept under). True when the session now holds the station; false when
-- no scale of that name is kept in a company the login may use (nothing to hold). Refused when
-- another live session holds the station, or when this session holds another one.
CREATE OR REPLACE FUNCTION pkg_parametro_balanca_item.declarar_estacao(p_estacao varchar)
RETURNS boolean
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_estacao text := pg_catalog.btrim(p_estacao);
  v_pid     integer := pg_catalog.pg_backend_pid();
  v_outra   zanto_pcp.estacao_sessao;
BEGIN
  IF COALESCE(v_estacao, '') = ''
     OR NOT EXISTS (SELECT 1 FROM zanto_pcp.parametro_balanca p
                     WHERE p.estacao = v_estacao AND zanto.permissao_empresa(p.codigo_empresa) = 1) THEN
    RETURN false;
  END IF;
  -- one declaration of a station at a time
  PERFORM pg_catalog.pg_advisory_xact_lock(7410428, pg_catalog.hashtext(v_estacao));
  SELECT s.* INTO v_outra FROM zanto_pcp.estacao_sessao s
   WHERE s.pid = v_pid AND s.estacao <> v_estacao AND zanto_pcp.sessao_estacao_viva(s.pid);
  IF v_outra.estacao IS NOT NULL THEN
    RAISE EXCEPTION 'Esta sessão já está conectada como a estação %.', v_outra.estacao
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT s.* INTO v_outra FROM zanto_pcp.estacao_sessao s
   WHERE s.estacao = v_estacao AND s.pid <> v_pid AND zanto_pcp.sessao_estacao_viva(s.pid);
  IF v_outra.estacao IS NOT NULL THEN
    RAISE EXCEPTION 'A estação % já está conectada por outra sessão (usuário %).', v_estacao, v_outra.usuario
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT zanto_pcp.sessao_estacao_viva(v_pid) THEN
    PERFORM pg_catalog.pg_advisory_lock(7410427, v_pid);
  END IF;
  -- rows of an ended session that had this pid
  DELETE FROM zanto_pcp.estacao_sessao s WHERE s.pid = v_pid AND s.estacao <> v_estacao;
  INSERT INTO zanto_pcp.estacao_sessao AS s (estacao, pid, usuario, data_declaracao)
  VALUES (v_estacao, v_pid, session_user, pg_catalog.clock_timestamp())
  ON CONFLICT (estacao) DO UPDATE
     SET pid = EXCLUDED.pid, usuario = EXCLUDED.usuario, data_declaracao = EXCLUDED.data_declaracao
   WHERE s.pid <> EXCLUDED.pid OR s.usuario <> EXCLUDED.usuario;
  RETURN true;
END
$$;

-- Stores the serial port found for a scale of a station of a company the login may use, when
-- that station is the one this session declared (an administrator, member of zanto_admin, may
-- set any station's port).
CREATE OR REPLACE PROCEDURE pkg_parametro_balanca_item.setar_porta_serial_balanca(
  p_id_parametro_balanca_item numeric,
  p_porta                     varchar)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_estacao text;
BEGIN
  IF p_porta IS NULL OR pg_catalog.btrim(p_porta) = '' THEN
    RAISE EXCEPTION 'Porta serial não informada.';
  END IF;
  SELECT p.estacao INTO v_estacao
    FROM zanto_pcp.parametro_balanca_item i
    JOIN zanto_pcp.parametro_balanca p ON p.id_parametro_balanca = i.id_parametro_balanca
   WHERE i.id_parametro_balanca_item = CAST(p_id_parametro_balanca_item AS integer)
     AND zanto.permissao_empresa(p.codigo_empresa) = 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Balança % não cadastrada na parametrização da estação.',
      p_id_parametro_balanca_item;
  END IF;
  IF NOT zanto.sessao_superusuario()
     AND NOT pg_catalog.pg_has_role(session_user, 'zanto_admin', 'MEMBER')
     AND NOT EXISTS (SELECT 1 FROM zanto_pcp.estacao_sessao s
                      WHERE s.estacao = v_estacao AND s.pid = pg_catalog.pg_backend_pid()
                        AND zanto_pcp.sessao_estacao_viva(s.pid)) THEN
    RAISE EXCEPTION 'Operação não permitida! A balança % é da estação %, que não é a estação desta sessão.',
      p_id_parametro_balanca_item, v_estacao USING ERRCODE = 'insufficient_privilege';
  END IF;
  UPDATE zanto_pcp.parametro_balanca_item i
     SET porta = pg_catalog.btrim(p_porta)
   WHERE i.id_parametro_balanca_item = CAST(p_id_parametro_balanca_item AS integer);
END
$$;
