-- Run as a login of company 2 only (db/check.sh makes one), working as zanto_user as the
-- module's session does: nothing of company 1 is seen, changed, released or computed for it.
--   psql -U LOGIN -v balanca_1=N -v balanca_2=N -f db/check/empresa2.sql
-- balanca_1 and balanca_2 are the scales of DEMO-BALANCA in companies 1 and 2. Each refusal
-- is printed (NOTICE); anything that goes through stops the script. Everything is rolled back.
\set ON_ERROR_STOP 1
BEGIN;
SET ROLE zanto_user;
\ir funcoes.sql

SELECT pg_temp.afirma(current_user = 'zanto_user' AND zanto.permissao_empresa(2) = 1
                      AND zanto.permissao_empresa(1) = 0, 'a login of company 2 only, as zanto_user');
CALL pkg_zanto.set_empresa(1);  -- the session's company is no right

-- Seen: only company 2's rows.
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem WHERE codigo_empresa <> 2) = 0
                      AND (SELECT count(*) FROM zanto_pec.pesagem) > 0, 'weighings of company 2 only');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem_item i WHERE i.id_pesagem IN (1, 2, 3, 4, 5)) = 0
                      AND (SELECT count(*) FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem IN (1, 2, 3, 4, 5)) = 0,
                      'no item weighing nor weight trail of company 1');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_ven.romaneio WHERE codigo_empresa <> 2) = 0
                      AND (SELECT count(*) FROM zanto_ven.pedido WHERE codigo_empresa <> 2) = 0
                      AND (SELECT count(*) FROM zanto_ven.item_pedido ip
                            WHERE NOT EXISTS (SELECT 1 FROM zanto_ven.pedido pd WHERE pd.sequencial_pedido = ip.sequencial_pedido)) = 0
                      AND (SELECT count(*) FROM zanto_ven.romaneio) > 0, 'loading lists and orders of company 2 only');
SELECT pg_temp.afirma(pkg_pesagem.diferenca_romaneio(2) IS NULL AND pkg_pesagem.peso_romaneio(2) IS NULL
                      AND zanto_ven.concatena_romaneio(2) IS NULL, 'nothing computed from company 1''s loading lists');

-- Changed, created, deleted: nothing of company 1.
WITH alterada AS (UPDATE zanto_pec.pesagem SET observacao = 'de fora' WHERE id_pesagem = 2 RETURNING 1)
SELECT pg_temp.afirma((SELECT count(*) FROM alterada) = 0, 'a weighing of company 1 is not changed');
SELECT pg_temp.recusado('criar uma pesagem na empresa 1',
  $$INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
    VALUES (nextval('zanto_pec.sq_pesagem'), 'EMP 0001', 5, current_date, 1, session_user)$$);
SELECT pg_temp.recusado('item numa pesagem da empresa 1',
  $$INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem) VALUES (nextval('zanto_pec.sq_pesagem_item'), 2)$$);
SELECT pg_temp.afirma((SELECT count(*) FROM pkg_pesagem.excluir_pesagem(5, '0')) = 0
                      AND (SELECT count(*) FROM pkg_pesagem.excluir_pesagem(5, (SELECT CAST(xmin AS text) FROM zanto_pec.pesagem WHERE id_pesagem = 5))) = 0,
                      'a weighing of company 1 is not deleted');
SELECT pg_temp.recusado('liberar a divergência da empresa 1', $$SELECT pkg_pesagem.liberar_divergencia(2, 'justificativa')$$);
SELECT pg_temp.recusado('justificar um item da empresa 1',
  $$SELECT pkg_pesagem.justificar_item(1, 'Justificativa de outra empresa')$$);
SELECT pg_temp.recusado('ler a senha de e-mail da empresa 1', $$SELECT senha FROM pkg_pesagem.parametros_email(1)$$);
SELECT pg_temp.recusado('travar a tabela das pesagens', $$LOCK TABLE zanto_pec.pesagem IN ACCESS EXCLUSIVE MODE NOWAIT$$);

-- The workstation DEMO-BALANCA is kept in both companies: this login holds it and stores the
-- port of company 2's scale, never company 1's.
SELECT pg_temp.afirma(pkg_parametro_balanca_item.declarar_estacao('DEMO-BALANCA'), 'the station declared');
SELECT pg_temp.recusado('porta serial da balança da empresa 1',
  format($$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(%s, '/dev/ttyS9')$$, :balanca_1));
CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(:balanca_2, '/dev/ttyUSB0');
SELECT pg_temp.afirma((SELECT porta FROM zanto_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = :balanca_2)
                      = '/dev/ttyUSB0', 'the port of company 2''s scale stored');
ROLLBACK;
