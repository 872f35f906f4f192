-- Reprinted tickets, stations told of each other's saves and the weighings being edited:
-- the routines and triggers over the tables of migration 0006, re-applied on every install.

-- How many tickets of the weighing were printed (0: the next one is the original).
CREATE OR REPLACE FUNCTION pkg_pesagem.vias_impressas(p_id_pesagem numeric)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT COALESCE(pg_catalog.max(i.via), 0)
    FROM zanto_pec.pesagem_impressao i
   WHERE i.id_pesagem = CAST(p_id_pesagem AS integer)
$$;

-- Records a ticket printed by the session's login at a station and returns its number (1 the
-- original). Two stations printing the same weighing at once take turns, so no number is
-- given twice.
CREATE OR REPLACE FUNCTION pkg_pesagem.registrar_impressao(p_id_pesagem numeric, p_estacao varchar,
                                                           p_formato varchar)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_via integer;
BEGIN
  PERFORM pkg_pesagem.exigir_pesagem_da_empresa(p_id_pesagem);
  IF p_estacao IS NULL OR pg_catalog.btrim(p_estacao) = '' THEN
    RAISE EXCEPTION 'Informe a estação que imprimiu o ticket.';
  END IF;
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('zanto_pec.pesagem_impressao'),
                                           CAST(p_id_pesagem AS integer));
  SELECT COALESCE(pg_catalog.max(i.via), 0) + 1 INTO v_via
    FROM zanto_pec.pesagem_impressao i
   WHERE i.id_pesagem = CAST(p_id_pesagem AS integer);
  INSERT INTO zanto_pec.pesagem_impressao (id_pesagem, via, formato, estacao, usuario)
    VALUES (CAST(p_id_pesagem AS integer), v_via, p_formato, pg_catalog.left(p_estacao, 100), session_user);
  RETURN v_via;
END
$$;

-- ------------------------------------------------------------------ stations told of changes
-- Every change of a weighing (a save, a cancellation, a deletion), of its item weighings, of
-- the release of its loading lists or of its printed copies is announced on the channel
-- 'balancao_pesagem' with the weighing's number and the server process of the session that
-- made it ('1042 31337'), when the transaction commits; the lists of the other stations read
-- those rows again (under their own rights: the number tells nothing else). Identical
-- announcements of one transaction arrive once.
CREATE OR REPLACE FUNCTION zanto_pec.avisar_pesagem()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  v_id integer;
BEGIN
  IF TG_OP = 'DELETE' THEN
    v_id := OLD.id_pesagem;
  ELSE
    v_id := NEW.id_pesagem;
  END IF;
  IF v_id IS NOT NULL THEN
    PERFORM pg_catalog.pg_notify('balancao_pesagem', v_id::text || ' ' || pg_catalog.pg_backend_pid());
  END IF;
  IF TG_OP = 'UPDATE' AND OLD.id_pesagem IS DISTINCT FROM NEW.id_pesagem AND OLD.id_pesagem IS NOT NULL THEN
    PERFORM pg_catalog.pg_notify('balancao_pesagem', OLD.id_pesagem::text || ' ' || pg_catalog.pg_backend_pid());
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_aviso
  AFTER INSERT OR UPDATE OR DELETE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.avisar_pesagem();
CREATE OR REPLACE TRIGGER tg_pesagem_item_aviso
  AFTER INSERT OR UPDATE OR DELETE ON zanto_pec.pesagem_item
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.avisar_pesagem();
CREATE OR REPLACE TRIGGER tg_romaneio_aviso
  AFTER INSERT OR DELETE OR UPDATE OF id_pesagem, diferenca_peso, usuario_liberacao_peso, data_liberacao_peso,
    justificativa_liberacao_peso ON zanto_ven.romaneio
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.avisar_pesagem();
CREATE OR REPLACE TRIGGER tg_pesagem_impressao_aviso
  AFTER INSERT ON zanto_pec.pesagem_impressao
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.avisar_pesagem();

-- ------------------------------------------------------------------ weighings being edited
-- A station editing a weighing holds a session lock on it (key 7410432, the weighing's
-- number) until it saves, gives up or its session ends; the others list those weighings as
-- being edited. Taking and leaving the lock is announced like a change.
CREATE OR REPLACE FUNCTION pkg_pesagem.marcar_edicao(p_id_pesagem numeric, p_editando boolean)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  v_id integer := CAST(p_id_pesagem AS integer);
  v_tem boolean;
BEGIN
  SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks l
                  WHERE l.locktype = 'advisory' AND l.pid = pg_catalog.pg_backend_pid()
                    AND l.classid = 7410432 AND l.objid = CAST(v_id AS oid) AND l.objsubid = 2
                    AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d
                                       WHERE d.datname = pg_catalog.current_database()))
    INTO v_tem;
  IF p_editando AND NOT v_tem THEN
    -- only a weighing the login sees (row-level security) is marked
    IF NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = v_id) THEN
      RETURN;
    END IF;
    PERFORM pg_catalog.pg_advisory_lock(7410432, v_id);
  ELSIF NOT p_editando AND v_tem THEN
    PERFORM pg_catalog.pg_advisory_unlock(7410432, v_id);
  ELSE
    RETURN;
  END IF;
  PERFORM pg_catalog.pg_notify('balancao_pesagem', v_id::text || ' ' || pg_catalog.pg_backend_pid());
END
$$;

-- The weighings (of the companies the login sees) that another session is editing, with the
-- login that edits each.
CREATE OR REPLACE FUNCTION pkg_pesagem.pesagens_em_edicao()
RETURNS TABLE (id_pesagem integer, usuario varchar)
LANGUAGE sql STABLE
AS $$
  SELECT CAST(l.objid AS integer), CAST(pg_catalog.min(a.usename) AS varchar)
    FROM pg_catalog.pg_locks l
    JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid
   WHERE l.locktype = 'advisory' AND l.granted AND l.classid = 7410432 AND l.objsubid = 2
     AND l.pid <> pg_catalog.pg_backend_pid()
     AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database())
     AND EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = CAST(l.objid AS integer))
   GROUP BY l.objid
$$;

REVOKE EXECUTE ON FUNCTION pkg_pesagem.vias_impressas(numeric), pkg_pesagem.registrar_impressao(numeric, varchar, varchar),
  zanto_pec.avisar_pesagem(), pkg_pesagem.marcar_edicao(numeric, boolean), pkg_pesagem.pesagens_em_edicao(),
  pkg_pesagem.limites_divergencia(numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pkg_pesagem.vias_impressas(numeric), pkg_pesagem.registrar_impressao(numeric, varchar, varchar),
  pkg_pesagem.marcar_edicao(numeric, boolean), pkg_pesagem.pesagens_em_edicao(),
  pkg_pesagem.limites_divergencia(numeric) TO zanto_user, zanto_admin;
