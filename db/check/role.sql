-- Run as a login role of zanto_user (variable role_a): what an operator's session can do.
\set ON_ERROR_STOP 1
BEGIN;
\ir funcoes.sql
CREATE FUNCTION pg_temp.negado(p_sql text) RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE p_sql;
  RETURN false;
EXCEPTION WHEN insufficient_privilege THEN
  RETURN true;
END $$;

SELECT pg_temp.afirma(session_user = :'role_a', 'connected as the login role');
SELECT pg_temp.afirma(pkg_zanto.get_no_insert() = 0 AND pkg_zanto.get_no_update() = 0,
                      'own permission row wins over the role''s');
SELECT pg_temp.afirma(zanto.permissao_empresa(9001) = 1 AND zanto.permissao_empresa(9002) = 0,
                      'companies per user');
CALL zanto.set_nls_parameters();
CALL pkg_zanto.set_empresa(9001);
SELECT pg_temp.afirma(pkg_zanto.get_empresa() = 9001, 'company of the session');

-- The weights are declared as read from the indicator, as the module's save does.
SELECT nextval('zanto_pec.sq_pesagem') AS id_chk \gset
SELECT nextval('zanto_pec.sq_pesagem_item') AS id_item_chk \gset
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao,
                                                 quadro, estavel_ms, data_leitura)
VALUES (:id_chk, 'TARA', 'LEITURA', 'INDICADOR', 8000, 'CHECK-ST', '\x02', 1200, CAST(clock_timestamp() AS timestamp(3)));
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, peso_bruto, tara, data_tara, peso_liquido, usuario,
                               id_categoria_pesagem, data_criacao, codigo_empresa)
VALUES (:id_chk, 'CHK 0001', 'SP', 0, 8000, CAST(clock_timestamp() AS timestamp(0)), -8000, session_user,
        9001, CAST(now() AS date), 9001);
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao,
                                                 quadro, estavel_ms, data_leitura)
VALUES (:id_chk, 'BRUTO', 'LEITURA', 'INDICADOR', 30000, 'CHECK-ST', '\x02', 1500, CAST(clock_timestamp() AS timestamp(3)));
UPDATE zanto_pec.pesagem SET peso_bruto = 30000, data_peso_bruto = CAST(clock_timestamp() AS timestamp(0)),
                             peso_liquido = 22000
 WHERE id_pesagem = :id_chk;
SELECT pg_temp.afirma((SELECT usuario_alteracao FROM zanto_pec.pesagem WHERE placa = 'CHK 0001') = :'role_a',
                      'change stamped with the session user');
SELECT pg_temp.afirma((SELECT string_agg(tipo_peso || ':' || origem || ':' || usuario, ',' ORDER BY id_origem_peso)
                         FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = :id_chk)
                      = format('TARA:INDICADOR:%1$s,BRUTO:INDICADOR:%1$s', :'role_a'),
                      'the declared readings became the weighing''s provenance');
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, id_pesagem_item, tipo_peso, operacao, origem, peso,
                                                 estacao, data_leitura)
VALUES (:id_chk, :id_item_chk, 'ITEM_SAIDA', 'LEITURA', 'ARQUIVO', 31000, 'CHECK-ST', CAST(clock_timestamp() AS timestamp(3)));
INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, peso_saida, data_saida, usuario_saida)
VALUES (:id_item_chk, :id_chk, 31000, CAST(clock_timestamp() AS timestamp(0)), session_user);
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem_origem_peso
                        WHERE id_pesagem_item = :id_item_chk AND origem = 'ARQUIVO') = 1,
                      'the item''s declared reading became its provenance');
SELECT pg_temp.afirma(nextval('zanto.sq_notificacao') > 0, 'notification sequence');
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(id_pesagem, tara) = 'L'
                      AND pkg_pesagem.peso_romaneio(id_pesagem) IS NULL
                      AND zanto_ven.concatena_romaneio(id_pesagem) IS NULL, 'weighing routines')
  FROM zanto_pec.pesagem WHERE placa = 'CHK 0001';
SELECT pg_temp.afirma(pkg_erro.mensagem_erro(E'ERROR:  x\n(P0001)') = 'x', 'error messages');
DO $$
DECLARE
  v_item integer;
BEGIN
  SELECT i.id_parametro_balanca_item INTO v_item
    FROM zanto_pcp.parametro_balanca_item i JOIN zanto_pcp.parametro_balanca p USING (id_parametro_balanca)
   WHERE p.estacao = 'CHECK-ST';
  -- the station's own session, declared at log-in
  PERFORM pg_temp.afirma(pkg_parametro_balanca_item.declarar_estacao('CHECK-ST'), 'the station declared');
  CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(v_item, 'COM3');
END $$;
SELECT pg_temp.afirma(i.porta = 'COM3', 'detected port stored by an operator')
  FROM zanto_pcp.parametro_balanca_item i JOIN zanto_pcp.parametro_balanca p USING (id_parametro_balanca)
 WHERE p.estacao = 'CHECK-ST';
CALL pkg_inconsistencia_contabil.grava_inconsistencia();
CALL pkg_inconsistencia_contabil.zera_inconsistencia();
SELECT pg_temp.afirma(count(*) = 28, 'states') FROM zanto_mat.estado;
SELECT pg_temp.afirma(count(*) = 1, 'configuration row') FROM zanto.config_zanto;

-- Access rights stay with the administrators.
SELECT pg_temp.afirma(pg_temp.negado($$INSERT INTO zanto.permissao_tela (usuario) VALUES ('x')$$),
                      'operator cannot write screen permissions');
SELECT pg_temp.afirma(pg_temp.negado($$UPDATE zanto_pec.categoria_pesagem_usuario SET permite_estornar_peso_balancao = 1$$),
                      'operator cannot write category permissions');
SELECT pg_temp.afirma(pg_temp.negado($$UPDATE zanto_rh.funcionario SET libera_carregamento_divergente = 1$$),
                      'operator cannot grant himself the release right');
SELECT pg_temp.afirma(pg_temp.negado($$DELETE FROM zanto.usuario_empresa$$),
                      'operator cannot change his companies');
ROLLBACK;
