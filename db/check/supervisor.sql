-- Run as the demo's supervisor (allowed to release): the release and the mail settings go
-- through their routines, in the supervisor's own name. Everything is rolled back.
\set ON_ERROR_STOP 1
BEGIN;
CREATE FUNCTION pg_temp.afirma(p_ok boolean, p_texto text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_ok IS NOT TRUE THEN RAISE EXCEPTION 'check failed: %', p_texto; END IF;
END $$;

SELECT pg_temp.afirma(zanto_rh.usuario_libera_divergencia() = 1, 'supervisor may release');
SELECT pg_temp.afirma(count(*) = 1 AND min(host_smtp) = '127.0.0.1', 'mail settings through the routine')
  FROM pkg_pesagem.parametros_email(1);
DO $$
DECLARE
  v_id integer;
BEGIN
  SELECT r.id_pesagem INTO v_id FROM zanto_ven.romaneio r
   WHERE r.id_pesagem IS NOT NULL GROUP BY r.id_pesagem
  HAVING sum(COALESCE(r.diferenca_peso, 0)) <> 0 AND max(r.data_liberacao_peso) IS NULL LIMIT 1;
  PERFORM pg_temp.afirma(pkg_pesagem.liberar_divergencia(v_id, 'Carga conferida no pátio') > 0, 'released');
  PERFORM pg_temp.afirma((SELECT bool_and(usuario_liberacao_peso = 'supervisor' AND data_liberacao_peso IS NOT NULL)
                            FROM zanto_ven.romaneio WHERE id_pesagem = v_id), 'released in the supervisor''s name');
  CALL pkg_pesagem.atualizar_diferenca_romaneio(v_id, 12);
  PERFORM pg_temp.afirma((SELECT bool_and(usuario_liberacao_peso IS NULL AND diferenca_peso = 12)
                            FROM zanto_ven.romaneio WHERE id_pesagem = v_id), 'a new divergence withdraws the release');
END $$;
ROLLBACK;
