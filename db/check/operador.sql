-- Run as the demo's operador: every write the module does not make is refused by the server.
--   psql -U operador -v outra_empresa=N -v outra_balanca=N -v balanca_demo=N -v balanca_demo_2=N \
--        -v balanca_estacao_2=N -v balanca_estacao_3=N -f db/check/operador.sql
-- outra_empresa is a company the operator has no right to, outra_balanca a scale of a station of
-- that company; balanca_demo and balanca_demo_2 are the scales of DEMO-BALANCA in companies 1 and
-- 2; ESTACAO-2 and ESTACAO-3 are two more stations of company 1, ESTACAO-2 held by another live
-- session (db/check.sh makes them). The operator of category 5 may not reverse weights. Each
-- refusal is printed (NOTICE) with the server's reason; a write that goes through stops the
-- script. Everything is rolled back; the session works as the module's does, as zanto_user.
\set ON_ERROR_STOP 1
BEGIN;
SET ROLE zanto_user;
\ir funcoes.sql

SELECT pg_temp.afirma(session_user = 'operador' AND current_user = 'zanto_user', 'connected as operador, as zanto_user');
SELECT pg_temp.afirma(zanto_rh.usuario_libera_divergencia() = 0, 'operador may not release');
SELECT pg_temp.afirma(zanto.permissao_empresa(:outra_empresa) = 0, 'the other company is not the operator''s');

-- Release of a loading divergence, directly and through the routine.
SELECT pg_temp.recusado('liberar divergência direto no romaneio',
  $$UPDATE zanto_ven.romaneio SET data_liberacao_peso = now(), usuario_liberacao_peso = 'supervisor'$$);
SELECT pg_temp.recusado('liberar divergência pela rotina sem permissão',
  $$SELECT pkg_pesagem.liberar_divergencia(id_pesagem, 'justificativa')
      FROM zanto_ven.romaneio WHERE id_pesagem IS NOT NULL LIMIT 1$$);
SELECT pg_temp.recusado('apagar a diferença do romaneio direto',
  $$UPDATE zanto_ven.romaneio SET diferenca_peso = 0$$);

-- Another company's weighings: not seen, not changed, not created.
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem WHERE codigo_empresa = :outra_empresa) = 0,
                      'weighings of the other company are not seen');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem_item i
                         JOIN zanto_pec.pesagem p USING (id_pesagem) WHERE p.codigo_empresa = :outra_empresa) = 0,
                      'item weighings of the other company are not seen');
WITH alterada AS (UPDATE zanto_pec.pesagem SET observacao = 'alterada' WHERE codigo_empresa = :outra_empresa RETURNING 1)
SELECT pg_temp.afirma((SELECT count(*) FROM alterada) = 0, 'weighings of the other company are not changed');
SELECT pg_temp.recusado('criar pesagem em outra empresa',
  format($$INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
           VALUES (nextval('zanto_pec.sq_pesagem'), 'OUT 0001', 1, current_date, %s, session_user)$$, :outra_empresa));
SELECT pg_temp.recusado('levar uma pesagem para outra empresa',
  format($$UPDATE zanto_pec.pesagem SET codigo_empresa = %s WHERE codigo_empresa = 1$$, :outra_empresa));

-- Billing, orders, parameters, limits, configuration, companies, fleet, scale.
SELECT pg_temp.recusado('desfaturar pedidos', $$UPDATE zanto_ven.pedido SET situacao = 'A' WHERE situacao = 'F'$$);
SELECT pg_temp.recusado('expedir itens', $$UPDATE zanto_ven.item_pedido SET expedido = 1$$);
SELECT pg_temp.recusado('alterar a tolerância e os limites', $$UPDATE zanto_ven.parametros SET percentual_tolerancia_tara = 99, peso_maximo_balancao = 99999$$);
SELECT pg_temp.recusado('alterar os parâmetros do módulo', $$UPDATE zanto_pec.parametros SET obrigatorio_entrada_veiculo = 0$$);
SELECT pg_temp.recusado('alterar o arquivo de peso', $$UPDATE zanto.config_zanto SET arquivo_balancao = '/etc/passwd'$$);
SELECT pg_temp.recusado('alterar o endereço da balança', $$UPDATE zanto_pcp.parametro_balanca_item SET ip = '10.9.9.9', ip_porta = 9$$);
SELECT pg_temp.recusado('alterar os limites do pátio', $$UPDATE zanto_pcp.parametro_balanca SET patio_minutos_alerta = 9999$$);
SELECT pg_temp.recusado('gravar uma via de ticket direto', $$INSERT INTO zanto_pec.pesagem_impressao (id_pesagem, via, formato, estacao) SELECT id_pesagem, 99, 'PAGINA', 'X' FROM zanto_pec.pesagem LIMIT 1$$);
SELECT pg_temp.recusado('apagar as vias impressas', $$DELETE FROM zanto_pec.pesagem_impressao$$);
SELECT pg_temp.recusado('alterar os limites da frota', $$UPDATE zanto_fro.tipo_frota SET peso_maximo_frota_balancao = 99999$$);
SELECT pg_temp.recusado('alterar a tara do veículo', $$UPDATE zanto_fro.equipamento SET tara_kg = 1$$);
SELECT pg_temp.recusado('alterar a empresa', $$UPDATE zanto_fis.empresa SET smtp = 'smtp.invasor.example'$$);
SELECT pg_temp.recusado('alterar uma categoria', $$UPDATE zanto_pec.categoria_pesagem SET confere_faturamento = 0$$);
SELECT pg_temp.recusado('dar-se o direito de liberar', $$UPDATE zanto_rh.funcionario SET libera_carregamento_divergente = 1$$);
SELECT pg_temp.recusado('dar-se outra empresa', $$INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('operador', NULL)$$);
SELECT pg_temp.recusado('mexer na sequência das pesagens', $$SELECT setval('zanto_pec.sq_pesagem', 1)$$);
SELECT pg_temp.recusado('apagar notificações', $$DELETE FROM zanto.notificacao$$);
SELECT pg_temp.recusado('marcar a alteração por conta própria', $$UPDATE zanto_pec.pesagem SET usuario_alteracao = 'supervisor'$$);

-- User stamps: only the session's login.
SELECT pg_temp.recusado('gravar pesagem em nome de outro usuário',
  $$INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
    VALUES (nextval('zanto_pec.sq_pesagem'), 'FAL 0001', 1, current_date, 1, 'supervisor')$$);
SELECT pg_temp.recusado('trocar o usuário de uma pesagem',
  $$UPDATE zanto_pec.pesagem SET usuario = 'supervisor' WHERE codigo_empresa = 1$$);
SELECT pg_temp.recusado('conferir em nome de outro usuário',
  $$UPDATE zanto_pec.pesagem SET usuario_conferencia_bruto = 'supervisor' WHERE codigo_empresa = 1$$);
SELECT pg_temp.recusado('item pesado em nome de outro usuário',
  $$UPDATE zanto_pec.pesagem_item SET usuario_saida = 'supervisor'$$);

-- The company's mail password.
SELECT pg_temp.recusado('ler a senha de e-mail da empresa', $$SELECT senha_faturamento FROM zanto_fis.empresa$$);
SELECT pg_temp.recusado('ler a senha de e-mail pela rotina', $$SELECT senha FROM pkg_pesagem.parametros_email(1)$$);

-- The loading divergence is the server's: no login hands it in.
SELECT pg_temp.recusado('apagar a divergência da pesagem 2 pela rotina',
  $$CALL pkg_pesagem.atualizar_diferenca_romaneio(2, 0)$$);
SELECT pg_temp.recusado('retirar a liberação da pesagem 3 pela rotina',
  $$CALL pkg_pesagem.atualizar_diferenca_romaneio(3, 650)$$);
SELECT pg_temp.afirma((SELECT sum(diferenca_peso) FROM zanto_ven.romaneio WHERE id_pesagem = 2) = -1080
                      AND (SELECT usuario_liberacao_peso FROM zanto_ven.romaneio WHERE id_pesagem = 3) = 'supervisor',
                      'divergence and release stand');

-- Weights without a trail: an undeclared weight, its date or its user by a login without the
-- typing right.
SELECT pg_temp.recusado('digitar o peso bruto sem permissão',
  $$INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, data_peso_bruto, tara, id_categoria_pesagem,
                                   data_criacao, codigo_empresa, usuario)
    VALUES (nextval('zanto_pec.sq_pesagem'), 'DIG 0001', 30000, now(), 0, 1, current_date, 1, session_user)$$);
SELECT pg_temp.recusado('alterar um peso bruto gravado', $$UPDATE zanto_pec.pesagem SET peso_bruto = 50000 WHERE id_pesagem = 2$$);
SELECT pg_temp.recusado('mudar a data do peso bruto', $$UPDATE zanto_pec.pesagem SET data_peso_bruto = '2020-01-01' WHERE id_pesagem = 2$$);
SELECT pg_temp.recusado('digitar a tara de uma pesagem aberta', $$UPDATE zanto_pec.pesagem SET tara = 1 WHERE id_pesagem = 4$$);
SELECT pg_temp.recusado('digitar o peso de saída de um item',
  $$UPDATE zanto_pec.pesagem_item SET peso_saida = peso_saida + 100 WHERE peso_saida > 0$$);
SELECT pg_temp.recusado('declarar uma leitura com data de outro ano',
  $$WITH d AS (INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao)
               VALUES (4, 'BRUTO', 'LEITURA', 'INDICADOR', 33000, 'DEMO-BALANCA') RETURNING 1)
    UPDATE zanto_pec.pesagem SET peso_bruto = 33000, data_peso_bruto = '2020-01-01' WHERE id_pesagem = 4$$);
-- Reversing a weight already taken, or reading it again, needs the reversal right (which this
-- run's operador lacks in category 5), even when the reading is declared.
SELECT pg_temp.recusado_por('estornar o peso bruto sem permissão de estorno', $sql$DO $$ BEGIN
    INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao)
    VALUES (18, 'BRUTO', 'ESTORNO', NULL, 0, 'DEMO-BALANCA');
    UPDATE zanto_pec.pesagem SET peso_bruto = 0, data_peso_bruto = NULL WHERE id_pesagem = 18;
  END $$$sql$, 'Atenção! Operação não permitida, usuário sem permissão de estorno na Categoria de Pesagem 5-%');
SELECT pg_temp.recusado_por('ler de novo a tara sem permissão de estorno', $sql$DO $$ BEGIN
    INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, data_leitura)
    VALUES (18, 'TARA', 'LEITURA', 'ARQUIVO', 14000, 'DEMO-BALANCA', CAST(clock_timestamp() AS timestamp(3)));
    UPDATE zanto_pec.pesagem SET tara = 14000, data_tara = CAST(clock_timestamp() AS timestamp(0)) WHERE id_pesagem = 18;
  END $$$sql$, 'Atenção! Operação não permitida, usuário sem permissão de estorno na Categoria de Pesagem 5-%');
UPDATE zanto_pec.pesagem SET usuario = NULL WHERE id_pesagem = 2;
SELECT pg_temp.afirma((SELECT usuario FROM zanto_pec.pesagem WHERE id_pesagem = 2) IS NOT NULL, 'the user is never emptied');

-- Forged provenance: never inserted directly; a declaration without its weight change is dropped.
SELECT pg_temp.recusado('inserir uma origem INDICADOR com quadro inventado',
  $$INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro, estavel_ms)
    VALUES (2, 'BRUTO', 'LEITURA', 'INDICADOR', 53900, 'X', '\x02', 1000)$$);
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro, estavel_ms)
VALUES (2, 'BRUTO', 'LEITURA', 'INDICADOR', 53900, 'X', '\x02', 1000);
UPDATE zanto_pec.pesagem SET observacao = 'sem mudança de peso' WHERE id_pesagem = 2;
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = 2 AND quadro = '\x02') = 0,
                      'a declaration without a weight change leaves no provenance');
SELECT pg_temp.recusado('alterar a origem de um peso',
  $$UPDATE zanto_pec.pesagem_origem_peso SET origem = 'INDICADOR', peso = 1$$);
SELECT pg_temp.recusado('apagar a origem de um peso', $$DELETE FROM zanto_pec.pesagem_origem_peso$$);
SELECT pg_temp.recusado('declarar uma leitura em outra transação',
  $$INSERT INTO zanto_pec.pesagem_leitura_declarada (transacao, id_pesagem, tipo_peso, operacao, origem, peso, estacao)
    VALUES ('1', 2, 'BRUTO', 'LEITURA', 'INDICADOR', 1, 'X')$$);

-- Rights the screens hold, held by the server too.
SELECT pg_temp.afirma(pkg_zanto.get_no_delete() = 1, 'this run''s operador may not delete');
SELECT pg_temp.recusado('excluir uma pesagem direto na tabela', $$DELETE FROM zanto_pec.pesagem WHERE id_pesagem = 4$$);
SELECT pg_temp.recusado('excluir uma pesagem pela rotina com no_delete',
  $$SELECT pkg_pesagem.excluir_pesagem(id_pesagem, CAST(xmin AS text)) FROM zanto_pec.pesagem WHERE id_pesagem = 4$$);
SELECT pg_temp.recusado('travar a tabela das pesagens', $$LOCK TABLE zanto_pec.pesagem IN ACCESS EXCLUSIVE MODE NOWAIT$$);
SELECT pg_temp.recusado('travar a tabela dos itens', $$LOCK TABLE zanto_pec.pesagem_item IN ACCESS EXCLUSIVE MODE NOWAIT$$);
SELECT pg_temp.recusado('aviso de tara em nome do supervisor',
  $$INSERT INTO zanto.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo, enviado)
    VALUES (nextval('zanto.sq_notificacao'), 5, current_date, 'supervisor', 'E', 0)$$);
-- A station's serial port: only on the session that declared that station at log-in.
SELECT pg_temp.recusado_por('porta serial sem estação declarada',
  format($$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(%s, '/dev/ttyS9')$$, :balanca_demo),
  '%não é a estação desta sessão%');
SELECT pg_temp.recusado_por('declarar a estação de outra sessão viva',
  $$SELECT pkg_parametro_balanca_item.declarar_estacao('ESTACAO-2')$$, '%já está conectada por outra sessão%');
SELECT pg_temp.afirma(NOT pkg_parametro_balanca_item.declarar_estacao('OUTRA-ST'),
                      'a station of another company is nothing to declare');
SELECT pg_temp.afirma(pkg_parametro_balanca_item.declarar_estacao('DEMO-BALANCA'), 'the own station declared');
SELECT pg_temp.afirma(pkg_parametro_balanca_item.declarar_estacao('DEMO-BALANCA'), 'declared again, the same');
SELECT pg_temp.recusado_por('declarar uma segunda estação na mesma sessão',
  $$SELECT pkg_parametro_balanca_item.declarar_estacao('ESTACAO-3')$$, '%já está conectada como a estação DEMO-BALANCA%');
SELECT pg_temp.recusado_por('porta serial da balança de outra estação',
  format($$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(%s, '/dev/ttyS9')$$, :balanca_estacao_2),
  '%não é a estação desta sessão%');
SELECT pg_temp.recusado_por('porta serial da balança de uma estação livre',
  format($$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(%s, '/dev/ttyS9')$$, :balanca_estacao_3),
  '%não é a estação desta sessão%');
SELECT pg_temp.recusado_por('porta serial da balança de outra empresa',
  format($$CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(%s, '/dev/ttyS9')$$, :outra_balanca),
  '%não cadastrada%');
SELECT pg_temp.recusado('alterar a estação de outra sessão', $$UPDATE zanto_pcp.estacao_sessao SET pid = pg_backend_pid()$$);
CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(:balanca_demo, ' /dev/ttyUSB0 ');
CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(:balanca_demo_2, '/dev/ttyUSB1');
SELECT pg_temp.afirma((SELECT string_agg(porta, ',' ORDER BY id_parametro_balanca_item) FROM zanto_pcp.parametro_balanca_item
                        WHERE id_parametro_balanca_item IN (:balanca_demo, :balanca_demo_2, :balanca_estacao_2, :balanca_estacao_3))
                      = '/dev/ttyUSB0,/dev/ttyUSB1,COM2,COM3', 'the own station''s ports stored in both companies, no other');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_ven.romaneio WHERE codigo_empresa = :outra_empresa) = 0
                      AND (SELECT count(*) FROM zanto_ven.pedido WHERE codigo_empresa = :outra_empresa) = 0
                      AND (SELECT count(*) FROM zanto_ven.item_pedido WHERE sequencial_pedido = 900311) = 0,
                      'loading lists and orders of the other company are not seen');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_ven.romaneio) > 0, 'the own company''s loading lists are seen');

-- Item weighings: the justification is a release; weights without a trail are typing.
SELECT pg_temp.recusado('justificar um item em nome próprio',
  $$UPDATE zanto_pec.pesagem_item SET justificativa = 'Justificativa do próprio operador', usuario_justificativa = session_user,
           data_justificativa = now() WHERE justificativa IS NULL$$);
SELECT pg_temp.recusado('justificar um item pela rotina sem permissão',
  $$SELECT pkg_pesagem.justificar_item(id_pesagem_item, 'Justificativa do próprio operador') FROM zanto_pec.pesagem_item LIMIT 1$$);
SELECT pg_temp.recusado('alterar o peso de entrada de um item', $$UPDATE zanto_pec.pesagem_item SET peso_entrada = 1 WHERE peso_entrada > 0$$);
SELECT pg_temp.recusado('excluir os itens de uma pesagem', $$DELETE FROM zanto_pec.pesagem_item WHERE id_pesagem = 5$$);

-- One truck, one plate: written four ways, one open weighing.
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
VALUES (nextval('zanto_pec.sq_pesagem'), 'PNF1234', 'SP', 1, current_date, 1, session_user);
SELECT pg_temp.recusado(format('segunda pesagem aberta da placa %s', p), format(
  $$INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
    VALUES (nextval('zanto_pec.sq_pesagem'), %L, 1, current_date, 1, session_user)$$, p))
  FROM unnest(ARRAY['PNF-1234', 'pnf 1234', 'PNF 1234']) AS p;

-- What the module does write still works: readings declared, then the row; the server writes
-- the trail, the stamps and the divergence.
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_fis.empresa WHERE smtp IS NOT NULL OR smtp IS NULL) > 0,
                      'the company itself stays readable');
SELECT nextval('zanto_pec.sq_pesagem') AS id_ope \gset
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro,
                                                 estavel_ms, data_leitura)
VALUES (:id_ope, 'TARA', 'LEITURA', 'INDICADOR', 9000, 'DEMO-BALANCA', '\x022a3020303039303030', 1200,
        CAST(clock_timestamp() AS timestamp(3)));
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, peso_bruto, tara, data_tara, peso_liquido,
                               id_categoria_pesagem, data_criacao, codigo_empresa, usuario)
VALUES (:id_ope, 'OPE 0001', 'SP', 0, 9000, CAST(clock_timestamp() AS timestamp(0)), -9000, 1, current_date, 1, session_user);
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro,
                                                 estavel_ms, data_leitura)
VALUES (:id_ope, 'BRUTO', 'LEITURA', 'INDICADOR', 30000, 'DEMO-BALANCA', '\x022a3020303330303030', 1500,
        CAST(clock_timestamp() AS timestamp(3)));
UPDATE zanto_pec.pesagem SET peso_bruto = 30000, peso_liquido = 21000, usuario = session_user,
                             data_peso_bruto = CAST(clock_timestamp() AS timestamp(0))
 WHERE id_pesagem = :id_ope;
SELECT pg_temp.afirma((SELECT usuario_alteracao FROM zanto_pec.pesagem WHERE id_pesagem = :id_ope) = 'operador',
                      'the server stamps the change');
SELECT pg_temp.afirma((SELECT string_agg(tipo_peso || ':' || origem || ':' || usuario, ',' ORDER BY id_origem_peso)
                         FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = :id_ope)
                      = 'TARA:INDICADOR:operador,BRUTO:INDICADOR:operador', 'the trail of both readings');
SELECT pg_temp.afirma(zanto_pec.peso_digitado(:id_ope, 'BRUTO') = 0, 'a weight read from the scale is not typed');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem_leitura_declarada) = 0, 'the declarations were used up');
-- Two-stage weighing 13: a partial weight read from the scale, then closed by hand (the partial
-- moves to the final stage, keeping its origin) and reopened.
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro,
                                                 estavel_ms, data_leitura)
VALUES (13, 'BRUTO_PARCIAL', 'LEITURA', 'INDICADOR', 24000, 'DEMO-BALANCA', '\x02240000', 900,
        CAST(clock_timestamp() AS timestamp(3)));
UPDATE zanto_pec.pesagem SET peso_bruto_parcial = 24000, data_peso_bruto_parcial = CAST(clock_timestamp() AS timestamp(0))
 WHERE id_pesagem = 13;
UPDATE zanto_pec.pesagem
   SET peso_bruto = peso_bruto_parcial, data_peso_bruto = data_peso_bruto_parcial, local_pesagem_final = local_pesagem_parcial,
       peso_bruto_parcial = 0, data_peso_bruto_parcial = NULL, local_pesagem_parcial = NULL,
       data_encerramento_manual = CAST(clock_timestamp() AS timestamp(0)), usuario_encerramento_manual = session_user
 WHERE id_pesagem = 13;
UPDATE zanto_pec.pesagem
   SET peso_bruto_parcial = peso_bruto, data_peso_bruto_parcial = data_peso_bruto, local_pesagem_parcial = local_pesagem_final,
       peso_bruto = 0, data_peso_bruto = NULL, local_pesagem_final = NULL,
       data_encerramento_manual = NULL, usuario_encerramento_manual = NULL
 WHERE id_pesagem = 13;
SELECT pg_temp.afirma((SELECT string_agg(concat_ws(':', tipo_peso, operacao, origem, peso::int, encode(quadro, 'hex')), ','
                                         ORDER BY id_origem_peso)
                         FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = 13)
                      = 'BRUTO_PARCIAL:LEITURA:INDICADOR:24000:02240000,BRUTO:LEITURA:INDICADOR:24000:02240000,'
                        'BRUTO_PARCIAL:ESTORNO:24000,BRUTO:ESTORNO:24000,BRUTO_PARCIAL:LEITURA:INDICADOR:24000:02240000',
                      'closing and reopening a two-stage weighing keep the reading''s origin');
-- The net weight is the server's: gross (final, else partial) minus tare, whatever is written.
SELECT pg_temp.afirma((SELECT peso_liquido FROM zanto_pec.pesagem WHERE id_pesagem = 13) = 24000 - 17100,
                      'a two-stage weighing between stages nets its partial weight');
UPDATE zanto_pec.pesagem SET peso_liquido = 99999, observacao = 'líquido forjado' WHERE id_pesagem = 3;
SELECT pg_temp.afirma(peso_liquido = peso_bruto - tara AND peso_liquido = 28090, 'a forged net weight is not stored')
  FROM zanto_pec.pesagem WHERE id_pesagem = 3;
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, usuario, peso_liquido)
VALUES (nextval('zanto_pec.sq_pesagem'), 'LIQ 0001', 5, current_date, 1, session_user, 5000);
SELECT pg_temp.afirma(peso_liquido = 0, 'nor on a new weighing') FROM zanto_pec.pesagem WHERE placa = 'LIQ 0001';
-- With the reversal right (category 1) a declared reversal goes through, and leaves its trail.
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao)
VALUES (4, 'TARA', 'ESTORNO', NULL, 0, 'DEMO-BALANCA');
UPDATE zanto_pec.pesagem SET tara = 0, data_tara = NULL, peso_liquido = -9010 WHERE id_pesagem = 4;
SELECT pg_temp.afirma(tara = 0 AND peso_liquido = 0, 'the tare reversed') FROM zanto_pec.pesagem WHERE id_pesagem = 4;
SELECT pg_temp.afirma((SELECT operacao FROM zanto_pec.pesagem_origem_peso WHERE id_pesagem = 4
                        ORDER BY id_origem_peso DESC LIMIT 1) = 'ESTORNO', 'the reversal''s trail');
-- A new gross weight of weighing 2 (read from the scale): the server computes its divergence.
INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro,
                                                 estavel_ms, data_leitura)
VALUES (2, 'BRUTO', 'LEITURA', 'INDICADOR', 56000, 'DEMO-BALANCA', '\x02', 1500, CAST(clock_timestamp() AS timestamp(3)));
UPDATE zanto_pec.pesagem SET peso_bruto = 56000, peso_liquido = 56000 - tara, data_peso_bruto = CAST(clock_timestamp() AS timestamp(0))
 WHERE id_pesagem = 2;
-- net 56 000 - 18 480 against 36 500 dispatched, 300 above allowed
SELECT pg_temp.afirma((SELECT diferenca_peso FROM zanto_ven.romaneio WHERE id_pesagem = 2) = 1020,
                      'the divergence follows the new net weight');
ROLLBACK;
