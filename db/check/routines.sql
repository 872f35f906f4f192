-- Checks of the server routines on a small fixture; everything is rolled back.
\set ON_ERROR_STOP 1
BEGIN;

\ir funcoes.sql

-- The text of a failing statement as the client library reports it.
CREATE FUNCTION pg_temp.erro_de(p_sql text) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
  v_msg text; v_det text; v_estado text;
BEGIN
  EXECUTE p_sql;
  RETURN NULL;
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS v_msg = MESSAGE_TEXT, v_det = PG_EXCEPTION_DETAIL, v_estado = RETURNED_SQLSTATE;
  RETURN 'ERROR:  ' || v_msg || COALESCE(E'\nDETAIL:  ' || NULLIF(v_det, ''), '')
         || E'\n(' || v_estado || ') QPSQL: Unable to create query';
END $$;

INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (8001, 'EMPRESA UM');
INSERT INTO zanto_ven.parametros (codigo_empresa, peso_medio_gancho, peso_medio_pallet)
  VALUES (8001, 2.5, 20);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento)
  VALUES (8001, 'EXPEDIÇÃO', 1);
INSERT INTO zanto_fro.tipo_frota (codigo_tipo, descricao) VALUES (8001, 'TRUCK');
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, codigo_tipo) VALUES (8001, 'ABC-1234', 8001);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, tara, peso_bruto, id_categoria_pesagem, data_criacao, codigo_empresa)
  VALUES (800100, 'ABC 1234', 0, 0, 8001, now(), 8001),
         (800101, 'ABC 1234', 9000, 0, 8001, now(), 8001);

-- Session context.
SELECT pg_temp.afirma(pkg_zanto.get_empresa() = 1, 'company defaults to 1');
CALL pkg_zanto.set_empresa(7);
SELECT pg_temp.afirma(pkg_zanto.get_empresa() = 7, 'set_empresa(7)');
CALL pkg_zanto.set_empresa(NULL);
SELECT pg_temp.afirma(pkg_zanto.get_empresa() = 1, 'set_empresa(null) gives the default');
SET LOCAL jit = on;
CALL zanto.set_nls_parameters();
SELECT pg_temp.afirma(current_setting('datestyle') = 'ISO, DMY', 'datestyle');
SELECT pg_temp.afirma(current_setting('jit') = 'on',
                      'the session''s own JIT setting stays (the module sets its own per transaction)');
SELECT pg_temp.afirma(pkg_zanto.get_no_insert() IS NULL AND pkg_zanto.get_no_delete() IS NULL,
                      'no permission row: allowed');
SELECT pg_temp.afirma(zanto.permissao_empresa(1) = 1, 'a superuser may use every company');
SELECT pg_temp.afirma(nextval('zanto_pec.sq_pesagem') > 0 AND nextval('zanto_pec.sq_pesagem_item') > 0
                      AND nextval('zanto.sq_notificacao') > 0, 'sequences');

-- Loading lists: 80010 and 80012 bound to weighing 800101, 80011 a child of 80010.
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(800100, 0) = 'A', 'no tare: A');
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(800101, 9000) = 'L', 'tare, no list: L');
SELECT pg_temp.afirma(pkg_pesagem.peso_romaneio(800101) IS NULL, 'no list: no loaded weight');
SELECT pg_temp.afirma(zanto_ven.concatena_romaneio(800101) IS NULL, 'no list: no numbers');
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, codigo_veiculo, quantidade_gancho, quantidade_pallet)
  VALUES (80010, 800101, 8001, 8001, 4, 1), (80012, 800101, 8001, NULL, NULL, NULL);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, codigo_empresa)
  VALUES (80011, 80010, 8001);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao)
  VALUES (80001, 80010, 8001, 0, 'A'), (80002, 80011, 8001, 0, 'A');
INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto)
  VALUES (80001, 1, 1, 1000), (80001, 2, 0, 500), (80002, 1, 1, 300);
SELECT pg_temp.afirma(zanto_ven.concatena_romaneio(800101) = '80010, 80012', 'numbers joined');
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(800101, 9000) = 'E', 'items dispatched, orders not: E');
SELECT pg_temp.afirma(pkg_pesagem.peso_romaneio(800101) = 30, 'nothing dispatched: hooks and pallets only');
UPDATE zanto_ven.pedido SET expedido = 1 WHERE sequencial_pedido = 80001;
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(800101, 9000) = 'E', 'one order of two dispatched: E');
SELECT pg_temp.afirma(pkg_pesagem.peso_romaneio(800101) = 1030, 'dispatched items of dispatched orders');
UPDATE zanto_ven.pedido SET expedido = 1 WHERE sequencial_pedido = 80002;
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(800101, 9000) = 'C', 'all dispatched: C');
SELECT pg_temp.afirma(pkg_pesagem.peso_romaneio(800101) = 1330, 'child lists count');
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(800101, NULL) = 'A', 'null tare: A');
-- A child list bound to the weighing as well is still one list.
UPDATE zanto_ven.romaneio SET id_pesagem = 800101 WHERE sequencial_romaneio = 80011;
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_ven.romaneios_pesagem(800101)) = 3, 'three lists, each once');
SELECT pg_temp.afirma(pkg_pesagem.peso_romaneio(800101) = 1330, 'a child list bound too counts once');
UPDATE zanto_ven.romaneio SET id_pesagem = NULL WHERE sequencial_romaneio = 80011;

-- Error messages, from real failures.
SELECT pg_temp.afirma(pkg_erro.mensagem_erro(e.texto) = e.esperado,
                      format('mensagem_erro(%s) = %s, expected %s', e.texto, pkg_erro.mensagem_erro(e.texto), e.esperado))
  FROM (VALUES
    (pg_temp.erro_de($$INSERT INTO zanto_pec.pesagem (id_pesagem, id_categoria_pesagem, data_criacao, codigo_empresa) VALUES (800100, 8001, now(), 8001)$$),
     'Já existe uma pesagem com este número.'),
    (pg_temp.erro_de($$INSERT INTO zanto_mat.estado (uf) VALUES ('SP')$$),
     'Registro duplicado: já existe um registro com uf = SP.'),
    (pg_temp.erro_de($$INSERT INTO zanto_pec.pesagem (id_pesagem, id_categoria_pesagem, data_criacao, codigo_empresa) VALUES (800102, 99, now(), 8001)$$),
     'Categoria de pesagem não cadastrada.'),
    (pg_temp.erro_de($$INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item) VALUES (999, 1)$$),
     'O valor informado em sequencial_pedido (999) não está cadastrado em pedido.'),
    (pg_temp.erro_de($$DELETE FROM zanto_pec.pesagem WHERE id_pesagem = 800101$$),
     'A pesagem está vinculada a um romaneio e não pode ser excluída.'),
    (pg_temp.erro_de($$DELETE FROM zanto_fro.tipo_frota WHERE codigo_tipo = 8001$$),
     'Operação não permitida: o registro está sendo usado em equipamento e não pode ser excluído ou alterado.'),
    (pg_temp.erro_de($$INSERT INTO zanto_pec.pesagem (id_pesagem, id_categoria_pesagem, codigo_empresa) VALUES (800103, 8001, 8001)$$),
     'É obrigatório informar o campo data_criacao.'),
    (pg_temp.erro_de($$UPDATE zanto_pec.pesagem SET cancelado = 2 WHERE id_pesagem = 800100$$),
     'Valor inválido: a regra ck_pesagem_cancelado de pesagem não foi atendida.'),
    (pg_temp.erro_de($$UPDATE zanto_pec.pesagem SET placa = 'ABCDEFGHIJK' WHERE id_pesagem = 800100$$),
     'O texto informado é maior que o permitido (10 caracteres).'),
    (pg_temp.erro_de($$UPDATE zanto_pec.pesagem SET peso_bruto = 1e15 WHERE id_pesagem = 800100$$),
     'O número informado é maior que o permitido.'),
    (pg_temp.erro_de($$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(999, '/dev/ttyUSB0')$$),
     'Balança 999 não cadastrada na parametrização da estação.'),
    (E'ERROR:  P0001: Pesagem cancelada por outro usuário\nCONTEXT:  PL/pgSQL function f() line 3 at RAISE',
     'Pesagem cancelada por outro usuário'),
    ('Arquivo não encontrado', 'Arquivo não encontrado'),
    (E'server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally',
     'A conexão com o banco de dados foi perdida.'),
    -- the module's own message of a lost session is already whole
    ('A conexão com o banco de dados foi perdida. Nada foi gravado. A conexão foi restabelecida e os valores da '
     'tela foram mantidos: repita a operação.',
     'A conexão com o banco de dados foi perdida. Nada foi gravado. A conexão foi restabelecida e os valores da '
     'tela foram mantidos: repita a operação.')
  ) AS e(texto, esperado);
SELECT pg_temp.afirma(pkg_erro.mensagem_erro(NULL) IS NULL, 'mensagem_erro(null)');

-- Port detection stores the port on the item.
INSERT INTO zanto_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta)
  OVERRIDING SYSTEM VALUE VALUES (900900, 8001, 'EST-1', 'COM2');
INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, porta)
  OVERRIDING SYSTEM VALUE VALUES (900901, 900900, NULL);
CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(900901.0, ' /dev/ttyUSB1 ');
SELECT pg_temp.afirma((SELECT porta FROM zanto_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 900901)
                      = '/dev/ttyUSB1', 'detected port stored');

-- Last change of a weighing: stamped by a real change only.
UPDATE zanto_pec.pesagem SET placa = placa WHERE id_pesagem = 800100;
SELECT pg_temp.afirma((SELECT data_alteracao IS NULL FROM zanto_pec.pesagem WHERE id_pesagem = 800100),
                      'unchanged row keeps its stamp');
UPDATE zanto_pec.pesagem SET tara = 8000 WHERE id_pesagem = 800100;
SELECT pg_temp.afirma((SELECT usuario_alteracao = session_user AND data_alteracao IS NOT NULL
                         FROM zanto_pec.pesagem WHERE id_pesagem = 800100), 'change stamped');

-- Accounting inconsistencies move from the staging table to the list and are cleared.
INSERT INTO zanto_fis.inconsistencia_contabil_pendente (codigo_empresa, chave, especie, documento, descricao_erro)
  VALUES (8001, 'K1', 'NF', '123', 'conta sem centro de custo'), (8001, 'K2', 'NF', '124', 'histórico ausente');
CALL pkg_inconsistencia_contabil.grava_inconsistencia();
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_fis.inconsistencia_contabilizacao) = 2
                      AND (SELECT count(*) FROM zanto_fis.inconsistencia_contabil_pendente) = 0,
                      'grava_inconsistencia moves the rows');
CALL pkg_inconsistencia_contabil.zera_inconsistencia();
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_fis.inconsistencia_contabilizacao) = 0, 'zera_inconsistencia clears');

ROLLBACK;
