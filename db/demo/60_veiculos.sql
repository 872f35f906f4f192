-- Vehicle identification on the demo: plates for both edit masks (with a state code the
-- plate is stored with its blank, "QRS 4321"; without one, as typed, "BRA2E19"), an inactive
-- registry entry with weighing history (its last weighing fills the form), an inactive one
-- never weighed (refused), and open gate entries of company 1 for some of them. Dates joined
-- to a text (the gate entry's description) read as Brazilian dates on this database.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

DO $$
BEGIN
  EXECUTE pg_catalog.format('ALTER DATABASE %I SET zanto.formato_data = %L', pg_catalog.current_database(),
                            'DD/MM/YYYY HH24:MI');
END
$$;

CREATE FUNCTION pg_temp.d(p_dias integer, p_hora text DEFAULT '00:00')
RETURNS timestamp(0) LANGUAGE sql AS
$$ SELECT CAST(current_date + p_dias + CAST(p_hora AS time) AS timestamp(0)) $$;

INSERT INTO zanto_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, ativo_inativo,
    tara_kg, capacidade_carga, codigo_tipo, codigo_marca, codigo_proprietario, id_entidade_motorista) VALUES
  (20, 'CARRETA 20',        'QRS 4321', 'SP', 'A', 15500, 27000, 1, 1, 1, 2001),
  (21, 'TRUCK MERCOSUL 21', 'BRA2E19',  NULL, 'A',  9800, 14000, 2, 2, 3, 2002),
  (22, 'CARRETA 22',        'HIJ 5544', 'MG', 'I', 11000, 25000, 1, 3, 2, NULL),
  (23, 'TOCO 23',           'KLM 7788', 'SP', 'I',  7500,  6000, 4, 4, 2, NULL)
ON CONFLICT (codigo_equipamento) DO NOTHING;

-- The inactive HIJ 5544 was weighed forty days ago.
INSERT INTO zanto_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, data_criacao, placa, uf_placa,
    tara, data_tara, peso_bruto, data_peso_bruto, peso_liquido, usuario, transportadora, marca_caminhao,
    motorista, cancelado, peso_bruto_parcial)
VALUES
  (900, 1, 1, pg_temp.d(-40), 'HIJ 5544', 'MG', 11040, pg_temp.d(-40, '07:15'), 38200, pg_temp.d(-40, '10:05'),
   27160, 'operador', 'TRANSPORTES MINEIROS LTDA', 'MERCEDES-BENZ', 'JOSÉ ANTUNES', 0, 0)
ON CONFLICT (id_pesagem) DO NOTHING;

-- Open gate entries of company 1: two for QRS 4321 (the search lists both), one for BRA2E19
-- (the search picks it at once), one for HIJ 5544.
INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo,
    motorista, destino, data_chegada, data_entrada, data_saida)
OVERRIDING SYSTEM VALUE VALUES
  (120, 1, 'QRS 4321', 'JOÃO DA SILVA',  'EXPEDIÇÃO',    pg_temp.d(0, '05:40'), pg_temp.d(0, '05:55'), NULL),
  (121, 1, 'QRS4321',  'MARCOS ROCHA',   'ALMOXARIFADO', pg_temp.d(0, '06:10'), pg_temp.d(0, '06:20'), NULL),
  (122, 1, 'BRA2E19',  'PEDRO SOUZA',    'EXPEDIÇÃO',    pg_temp.d(0, '06:45'), pg_temp.d(0, '06:50'), NULL),
  (123, 1, 'HIJ 5544', 'JOSÉ ANTUNES',   'RECEPÇÃO',     pg_temp.d(0, '07:05'), pg_temp.d(0, '07:15'), NULL)
ON CONFLICT (sequencial_controle_veiculo) DO NOTHING;

-- The sequences continue after these rows.
DO $$
BEGIN
  PERFORM setval('zanto_pec.sq_pesagem', GREATEST((SELECT max(id_pesagem) FROM zanto_pec.pesagem), 1));
  PERFORM setval(pg_catalog.pg_get_serial_sequence('zanto_pec.controle_veiculo', 'sequencial_controle_veiculo'),
                 GREATEST((SELECT max(sequencial_controle_veiculo) FROM zanto_pec.controle_veiculo), 1));
END
$$;
