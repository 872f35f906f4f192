-- Run as the demo's supervisor (allowed to release): the release and the mail settings go
-- through their routines, in the supervisor's own name, for the supervisor's companies only.
-- Everything is rolled back; the session works as the module's does, as zanto_user.
--   psql -U supervisor -v outra_empresa=N -v outra_pesagem=N -f db/check/supervisor.sql
\set ON_ERROR_STOP 1
BEGIN;
SET ROLE zanto_user;
\ir funcoes.sql

SELECT pg_temp.afirma(session_user = 'supervisor' AND current_user = 'zanto_user', 'connected as supervisor, as zanto_user');
SELECT pg_temp.afirma(zanto_rh.usuario_libera_divergencia() = 1, 'supervisor may release');
-- The right to release holds for the supervisor's own companies, through the routines only.
SELECT pg_temp.recusado('liberar a divergência de outra empresa',
  format($$SELECT pkg_pesagem.liberar_divergencia(%s, 'justificativa')$$, :outra_pesagem));
SELECT pg_temp.afirma((SELECT count(*) FROM pkg_pesagem.parametros_email(:outra_empresa)) = 0,
                      'no mail settings of another company');
SELECT pg_temp.recusado('liberar direto no romaneio',
  $$UPDATE zanto_ven.romaneio SET usuario_liberacao_peso = session_user, data_liberacao_peso = now()$$);
SELECT pg_temp.recusado('porta serial de uma estação não declarada',
  $$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(1, '/dev/ttyS9')$$);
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
  -- A save whose net weight leaves the divergence as it was keeps the release (the tare is
  -- read again with the same weight)...
  INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, data_leitura)
  SELECT v_id, 'TARA', 'LEITURA', 'ARQUIVO', tara, 'DEMO-BALANCA', CAST(clock_timestamp() AS timestamp(3))
    FROM zanto_pec.pesagem WHERE id_pesagem = v_id;
  UPDATE zanto_pec.pesagem SET data_tara = CAST(clock_timestamp() AS timestamp(0)) WHERE id_pesagem = v_id;
  PERFORM pg_temp.afirma((SELECT bool_and(usuario_liberacao_peso = 'supervisor') FROM zanto_ven.romaneio
                           WHERE id_pesagem = v_id), 'the same divergence keeps the release');
  -- ... one that changes it withdraws the release.
  INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, data_leitura)
  SELECT v_id, 'BRUTO', 'LEITURA', 'ARQUIVO', peso_bruto + 5000, 'DEMO-BALANCA', CAST(clock_timestamp() AS timestamp(3))
    FROM zanto_pec.pesagem WHERE id_pesagem = v_id;
  UPDATE zanto_pec.pesagem SET peso_bruto = peso_bruto + 5000, data_peso_bruto = CAST(clock_timestamp() AS timestamp(0))
   WHERE id_pesagem = v_id;
  PERFORM pg_temp.afirma((SELECT bool_and(usuario_liberacao_peso IS NULL AND diferenca_peso = pkg_pesagem.diferenca_romaneio(v_id)
                                          AND diferenca_peso <> 0)
                            FROM zanto_ven.romaneio WHERE id_pesagem = v_id), 'a new divergence withdraws the release');
END $$;
-- A divergent item (typed by the supervisor, who may type weights; the limits are 300 above and
-- 200 below): its justification is written by the routine, in the supervisor's name.
SELECT nextval('zanto_pec.sq_pesagem_item') AS id_item \gset
INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, peso_saida, usuario_saida,
                                    data_entrada, peso_entrada, usuario_entrada)
VALUES (:id_item, 2, CAST(now() AS timestamp(0)), 5000, session_user, CAST(now() AS timestamp(0)), 4000, session_user);
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem_origem_peso
                        WHERE id_pesagem_item = :id_item AND origem = 'DIGITADO') = 2, 'typed item weights leave their trail');
SELECT pg_temp.afirma(pkg_pesagem.justificar_item(:id_item, '  Devolução de 1 000 kg ao estoque  ') = 1, 'item justified');
SELECT pg_temp.afirma(usuario_justificativa = 'supervisor' AND data_justificativa IS NOT NULL
                      AND justificativa = '  Devolução de 1 000 kg ao estoque  ', 'justified in the supervisor''s name')
  FROM zanto_pec.pesagem_item WHERE id_pesagem_item = :id_item;
DO $$
BEGIN
  PERFORM pkg_pesagem.justificar_item(currval('zanto_pec.sq_pesagem_item'), 'Outra justificativa qualquer');
  RAISE EXCEPTION 'check failed: an item justified twice';
EXCEPTION WHEN raise_exception THEN
  IF SQLERRM NOT LIKE 'Atenção! Registro já Justificado!' THEN RAISE; END IF;
END $$;
-- The module deletes a weighing through the routine, only as it was read; its items go with it.
SELECT nextval('zanto_pec.sq_pesagem') AS id_del \gset
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
VALUES (:id_del, 'DEL 0001', 5, current_date, 1, session_user);
INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, peso_saida, usuario_saida)
VALUES (nextval('zanto_pec.sq_pesagem_item'), :id_del, CAST(now() AS timestamp(0)), 100, session_user);
SELECT pg_temp.afirma((SELECT count(*) FROM pkg_pesagem.excluir_pesagem(:id_del, '1')) = 0,
                      'another row version deletes nothing');
SELECT pg_temp.afirma(EXISTS (SELECT 1 FROM zanto_pec.pesagem_item WHERE id_pesagem = :id_del), 'nor its items');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem p, pkg_pesagem.excluir_pesagem(p.id_pesagem, CAST(p.xmin AS text))
                        WHERE p.id_pesagem = :id_del) = 1, 'deleted as read');
SELECT pg_temp.afirma(NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem_item WHERE id_pesagem = :id_del), 'its items went with it');
ROLLBACK;
