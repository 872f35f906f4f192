-- Run as the demo's operador: every write the module does not make is refused by the server.
--   psql -U operador -v outra_empresa=N -f db/check/operador.sql
-- outra_empresa is a company the operator has no right to (db/check.sh creates one). Each
-- refusal is printed (NOTICE) with the server's reason; a write that goes through stops the
-- script. Everything is rolled back.
\set ON_ERROR_STOP 1
BEGIN;
CREATE FUNCTION pg_temp.afirma(p_ok boolean, p_texto text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_ok IS NOT TRUE THEN RAISE EXCEPTION 'check failed: %', p_texto; END IF;
END $$;
-- Runs a statement that must fail; prints why it failed.
CREATE FUNCTION pg_temp.recusado(p_texto text, p_sql text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  BEGIN
    EXECUTE p_sql;
  EXCEPTION WHEN OTHERS THEN
    RAISE NOTICE 'recusado: % -> % (%)', p_texto, SQLERRM, SQLSTATE;
    RETURN;
  END;
  RAISE EXCEPTION 'check failed: % was accepted', p_texto;
END $$;

SELECT pg_temp.afirma(session_user = 'operador', 'connected as operador');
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

-- What the module does write still works.
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_fis.empresa WHERE smtp IS NOT NULL OR smtp IS NULL) > 0,
                      'the company itself stays readable');
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,
                               data_criacao, codigo_empresa, usuario)
VALUES (nextval('zanto_pec.sq_pesagem'), 'OPE 0001', 'SP', 0, 9000, -9000, 1, current_date, 1, session_user);
UPDATE zanto_pec.pesagem SET peso_bruto = 30000, peso_liquido = 21000, usuario = session_user,
                             data_peso_bruto = CAST(clock_timestamp() AS timestamp(0))
 WHERE placa = 'OPE 0001';
SELECT pg_temp.afirma((SELECT usuario_alteracao FROM zanto_pec.pesagem WHERE placa = 'OPE 0001') = 'operador',
                      'the server stamps the change');
DO $$
DECLARE
  v_id integer := (SELECT id_pesagem FROM zanto_pec.pesagem WHERE placa = 'OPE 0001');
BEGIN
  CALL pkg_pesagem.atualizar_diferenca_romaneio(v_id, 0);
END $$;

-- A weight's provenance: written with the save, never changed afterwards, never in another
-- login's name or at another time.
INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro, estavel_ms,
                                           data_leitura)
SELECT id_pesagem, 'BRUTO', 'LEITURA', 'INDICADOR', 30000, 'DEMO-BALANCA', '\x022a3020303330303030303030303030300d',
       1500, CAST(clock_timestamp() AS timestamp(3))
  FROM zanto_pec.pesagem WHERE placa = 'OPE 0001';
SELECT pg_temp.afirma((SELECT o.usuario FROM zanto_pec.pesagem_origem_peso o
                         JOIN zanto_pec.pesagem p USING (id_pesagem) WHERE p.placa = 'OPE 0001') = 'operador',
                      'the provenance names the login');
SELECT pg_temp.recusado('alterar a origem de um peso',
  $$UPDATE zanto_pec.pesagem_origem_peso SET origem = 'INDICADOR', peso = 1$$);
SELECT pg_temp.recusado('apagar a origem de um peso', $$DELETE FROM zanto_pec.pesagem_origem_peso$$);
SELECT pg_temp.recusado('registrar a origem em nome de outro usuário',
  $$INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao, usuario)
    SELECT id_pesagem, 'TARA', 'LEITURA', 'DIGITADO', 9000, 'X', 'supervisor' FROM zanto_pec.pesagem LIMIT 1$$);
SELECT pg_temp.recusado('registrar a origem com outra hora',
  $$INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao, data_registro)
    SELECT id_pesagem, 'TARA', 'LEITURA', 'DIGITADO', 9000, 'X', now() - interval '1 day'
      FROM zanto_pec.pesagem LIMIT 1$$);
SELECT pg_temp.recusado('registrar a origem de uma pesagem que não vê',
  $$INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao)
    VALUES (-1, 'TARA', 'LEITURA', 'DIGITADO', 9000, 'X')$$);
ROLLBACK;
