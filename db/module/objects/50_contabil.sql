-- The accounting inconsistencies of this session's failed posting.
--
-- A posting routine that fails writes its inconsistencies into
-- zanto_fis.inconsistencia_contabil_pendente and raises an error whose text holds
-- CTB_ONLINE. Since a failed statement rolls back its transaction, the routine must write
-- them where they survive (for instance: check, record and commit, then raise). The error
-- dialog then calls (CALL) grava_inconsistencia, lists zanto_fis.inconsistencia_contabilizacao and
-- calls zera_inconsistencia. Only the session's own rows are touched (also for roles that
-- bypass row-level security: the list is a view of the session's rows, the staging table is
-- filtered by the session's key).
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE plpgsql
AS $$
DECLARE
  v_sessao text := zanto.sessao_atual();
BEGIN
  INSERT INTO zanto_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT p.codigo_empresa, COALESCE(p.data, CAST(pg_catalog.clock_timestamp() AS timestamp(0))),
         p.chave, p.especie, p.documento, p.descricao_erro
    FROM zanto_fis.inconsistencia_contabil_pendente p
   WHERE p.sessao = v_sessao
   ORDER BY p.id_pendente;
  DELETE FROM zanto_fis.inconsistencia_contabil_pendente p WHERE p.sessao = v_sessao;
END
$$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE plpgsql
AS $$
DECLARE
  v_sessao text := zanto.sessao_atual();
BEGIN
  DELETE FROM zanto_fis.inconsistencia_contabil_pendente p WHERE p.sessao = v_sessao;
  DELETE FROM zanto_fis.inconsistencia_contabilizacao;
END
$$;
