-- Demo movement, dated relative to the day the demo database is built (zanto_demo.ancora
-- keeps that day; zanto_demo.atualizar_datas() moves everything to today later):
-- gate entries, weighings pending, closed and cancelled in the last days (and older ones),
-- loading lists with orders and items (dispatched, billed, divergent, released), item
-- weighings, a product reception and an exit invoice.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

-- A day relative to the anchor, at a time of day.
CREATE FUNCTION pg_temp.d(p_dias integer, p_hora text DEFAULT '00:00')
RETURNS timestamp(0) LANGUAGE sql AS
$$ SELECT CAST(current_date + p_dias + CAST(p_hora AS time) AS timestamp(0)) $$;

-- Gate entries (company 2 requires one for every weighing).
INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo,
    motorista, destino, data_chegada, data_entrada, data_saida)
OVERRIDING SYSTEM VALUE VALUES
  (101, 2, 'DEF-5678', 'CARLOS PEREIRA', 'EXPEDIÇÃO',  pg_temp.d(0, '05:50'),  pg_temp.d(0, '06:05'),  NULL),
  (102, 2, 'ABC-1234', 'JOÃO DA SILVA',  'EXPEDIÇÃO',  pg_temp.d(-1, '05:30'), pg_temp.d(-1, '05:40'), pg_temp.d(-1, '12:10')),
  (103, 2, 'ABC 1234', 'JOÃO DA SILVA',  'EXPEDIÇÃO',  pg_temp.d(0, '07:00'),  pg_temp.d(0, '07:10'),  NULL),
  (104, 2, 'ABC-1234', 'PEDRO SOUZA',    'MANUTENÇÃO', pg_temp.d(0, '07:20'),  pg_temp.d(0, '07:30'),  NULL),
  (105, 1, 'MNO 7890', 'PEDRO SOUZA',    'EXPEDIÇÃO',  pg_temp.d(0, '06:30'),  pg_temp.d(0, '06:40'),  NULL),
  (106, 1, 'ABC-1234', 'JOÃO DA SILVA',  'EXPEDIÇÃO',  pg_temp.d(-3, '06:40'), pg_temp.d(-3, '06:50'), pg_temp.d(-3, '10:00')),
  (107, 2, 'PQR 2468', 'ANTÔNIO LIMA',   'ALMOXARIFADO', pg_temp.d(-2, '08:00'), pg_temp.d(-2, '08:05'), pg_temp.d(-2, '11:00'))
ON CONFLICT (sequencial_controle_veiculo) DO NOTHING;

-- Weighings of the last days. A pending one has its tare taken and waits for its gross
-- weight: the capture buttons take the tare first (a tare cannot follow a gross weight).
INSERT INTO zanto_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, data_criacao, placa, uf_placa,
    tara, data_tara, peso_bruto, data_peso_bruto, peso_liquido, usuario,
    transportadora, marca_caminhao, motorista, identidade, observacao,
    umidade, ard_avar, impureza, esverdeado, documento_controle, justificativa_tara,
    peso_bruto_conferencia, data_conferencia_bruto, usuario_conferencia_bruto,
    peso_tara_conferencia, data_conferencia_tara, usuario_conferencia_tara, observacao_conferencia,
    sequencial_controle_veiculo, cancelado, usuario_cancelamento, data_cancelamento,
    peso_bruto_parcial, local_pesagem_parcial, local_pesagem_final, data_peso_bruto_parcial,
    data_encerramento_manual, usuario_encerramento_manual,
    numero_container, placa_container, uf_placa_container)
VALUES
  -- expedition of meat (loading lists, item weighings)
  (1, 1, 1, pg_temp.d(-3), 'ABC 1234', 'SP', 15020, pg_temp.d(-3, '07:10'), 42150, pg_temp.d(-3, '09:40'), 27130, 'operador',
   'TRANSPORTADORA RÁPIDO SUL LTDA', 'VOLVO', 'JOÃO DA SILVA', '12.345.678-9', 'Carga de cortes resfriados.',
   0, 0, 0, 0, NULL, NULL, 42130, pg_temp.d(-3, '09:50'), 'supervisor', NULL, NULL, NULL, 'Conferido na doca 2.',
   106, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2, 1, 1, pg_temp.d(-2), 'DEF 5678', 'MS', 18480, pg_temp.d(-2, '06:30'), 53900, pg_temp.d(-2, '10:15'), 35420, 'operador',
   'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA', '98.765.432-1', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 1, 1, pg_temp.d(-1), 'VWX5E67', 'SC', 16010, pg_temp.d(-1, '07:00'), 44100, pg_temp.d(-1, '11:20'), 28090, 'operador',
   'FROTA PRÓPRIA', 'SCANIA', 'JOÃO DA SILVA', '12.345.678-9', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 1, 1, pg_temp.d(0), 'ABC1D23', 'PR', 9010, pg_temp.d(0, '06:50'), 0, NULL, -9010, 'operador',
   'FROTA PRÓPRIA', 'SCANIA', 'PEDRO SOUZA', '45.678.912-3', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5, 1, 1, pg_temp.d(0), 'MNO 7890', 'GO', 0, NULL, 0, NULL, 0, 'operador',
   NULL, NULL, NULL, NULL, 'Aguardando liberação da portaria.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   105, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (6, 1, 1, pg_temp.d(-1), 'YZA 8642', 'BA', 8030, pg_temp.d(-1, '14:00'), 0, NULL, -8030, 'operador',
   'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA', '98.765.432-1', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7, 1, 1, pg_temp.d(0), 'JKL 3456', 'SP', 14180, pg_temp.d(0, '07:45'), 0, NULL, -14180, 'operador',
   'FROTA PRÓPRIA', 'VOLKSWAGEN', 'JOÃO DA SILVA', '12.345.678-9', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8, 1, 1, pg_temp.d(-5), 'ABC 1234', 'SP', 15010, pg_temp.d(-5, '06:40'), 41800, pg_temp.d(-5, '10:05'), 26790, 'operador',
   'TRANSPORTADORA RÁPIDO SUL LTDA', 'VOLVO', 'JOÃO DA SILVA', '12.345.678-9', 'Exportação - contêiner lacrado.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, 'MSCU 123456-7', 'XYZ 9K88', 'SP'),
  -- cancelled
  (9, 1, 5, pg_temp.d(-2), 'PQR 2468', 'MG', 7020, pg_temp.d(-2, '13:00'), 12500, pg_temp.d(-2, '14:10'), 5480, 'operador',
   NULL, 'VOLKSWAGEN', NULL, NULL, 'Pesagem em duplicidade.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 1, 'supervisor', pg_temp.d(-2, '16:00'), 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (10, 1, 1, pg_temp.d(-4), 'MNO 7890', 'GO', 10480, pg_temp.d(-4, '08:00'), 0, NULL, -10480, 'operador',
   NULL, 'VOLKSWAGEN', 'PEDRO SOUZA', NULL, 'Carga transferida para outro veículo.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 1, 'operador', pg_temp.d(-4, '09:30'), 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- grain reception (gross first, classification, tare check)
  (11, 1, 2, pg_temp.d(-1), 'STU 1357', 'RS', 16520, pg_temp.d(-1, '15:30'), 48700, pg_temp.d(-1, '13:10'), 32180, 'operador',
   'COOPERATIVA AGRÍCOLA SUL', 'SCANIA', 'MARCOS ROCHA', '33.222.111-0', 'Milho em grão - safra nova.',
   13.5, 1.2, 0.8, 0.4, NULL, NULL, NULL, NULL, NULL, 16510, pg_temp.d(-1, '15:40'), 'supervisor', NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (12, 1, 2, pg_temp.d(0), 'PQR 2468', 'MG', 7030, pg_temp.d(0, '09:10'), 0, NULL, -7030, 'operador',
   'COOPERATIVA AGRÍCOLA SUL', 'VOLKSWAGEN', 'MARCOS ROCHA', '33.222.111-0', 'Soja em grão.',
   12.8, 0.9, 0.5, 0.2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- two-stage weighings at Caixaria (1) and Tendal (2); the pending ones were read on the live
  -- scale, whose readings in this category carry no date (a dated tare would hold back the
  -- next reading)
  (13, 1, 3, pg_temp.d(0), 'VWX5E67', 'SC', 17100, NULL, 0, NULL, 6400, 'operador',
   'FROTA PRÓPRIA', 'SCANIA', 'JOÃO DA SILVA', '12.345.678-9', NULL,
   0, 0, 0, 0, NULL, 'Caminhão com estrado adicional instalado para esta carga.', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 23500, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (14, 1, 3, pg_temp.d(-2), 'DEF 5678', 'MS', 18510, pg_temp.d(-2, '11:00'), 42700, pg_temp.d(-2, '14:30'), 24190, 'operador',
   'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA', '98.765.432-1', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 30100, 1, 2, pg_temp.d(-2, '12:00'), NULL, NULL, NULL, NULL, NULL),
  (15, 1, 3, pg_temp.d(-1), 'JKL 3456', 'SP', 14190, pg_temp.d(-1, '09:00'), 21850, pg_temp.d(-1, '10:30'), 7660, 'operador',
   'FROTA PRÓPRIA', 'VOLKSWAGEN', 'JOÃO DA SILVA', '12.345.678-9', 'Carregado somente na Tendal.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, 2, NULL, pg_temp.d(-1, '10:45'), 'operador', NULL, NULL, NULL),
  -- pending at the first stage: tare taken, the truck on its way to the first location
  (23, 1, 3, pg_temp.d(0), 'RTA 4455', 'SP', 15480, NULL, 0, NULL, 0, 'operador',
   'FROTA PRÓPRIA', 'VOLVO', 'ANTÔNIO LIMA', '55.444.333-2', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- animal reception (control document, check-weighing)
  (16, 1, 4, pg_temp.d(-3), 'DEF 5678', 'MS', 18470, pg_temp.d(-3, '06:15'), 38900, pg_temp.d(-3, '05:30'), 20430, 'operador',
   'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA', '98.765.432-1', '42 bovinos - lote 118.',
   0, 0, 0, 0, 'GTA 45.123.987', NULL, 38880, pg_temp.d(-3, '05:35'), 'supervisor', NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17, 1, 4, pg_temp.d(0), 'STU 1357', 'RS', 16500, pg_temp.d(0, '08:20'), 0, NULL, -16500, 'operador',
   'PECUÁRIA SANTA FÉ', 'SCANIA', 'MARCOS ROCHA', '33.222.111-0', '18 bovinos - lote 121.',
   0, 0, 0, 0, 'GTA 45.124.001', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- miscellaneous
  (18, 1, 5, pg_temp.d(-4), 'JKL 3456', 'SP', 14210, pg_temp.d(-4, '13:00'), 19800, pg_temp.d(-4, '13:40'), 5590, 'operador',
   'FROTA PRÓPRIA', 'VOLKSWAGEN', 'PEDRO SOUZA', '45.678.912-3', 'Retirada de sucata metálica.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- company 2: every weighing names its gate entry
  (19, 2, 1, pg_temp.d(0), 'DEF 5678', 'MS', 18490, pg_temp.d(0, '06:20'), 0, NULL, -18490, 'operador',
   'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA', '98.765.432-1', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   101, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (20, 2, 1, pg_temp.d(-1), 'ABC 1234', 'SP', 15030, pg_temp.d(-1, '06:00'), 42600, pg_temp.d(-1, '11:40'), 27570, 'operador',
   'TRANSPORTADORA RÁPIDO SUL LTDA', 'VOLVO', 'JOÃO DA SILVA', '12.345.678-9', NULL,
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   102, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (21, 2, 5, pg_temp.d(-2), 'PQR 2468', 'MG', 7010, pg_temp.d(-2, '08:20'), 9650, pg_temp.d(-2, '10:40'), 2640, 'operador',
   NULL, 'VOLKSWAGEN', 'ANTÔNIO LIMA', NULL, 'Entrega de material de embalagem.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   107, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (22, 2, 2, pg_temp.d(-3), 'STU 1357', 'RS', 16480, pg_temp.d(-3, '10:00'), 0, NULL, -16480, 'operador',
   'COOPERATIVA AGRÍCOLA SUL', 'SCANIA', 'MARCOS ROCHA', NULL, 'Descarga cancelada pelo fornecedor.',
   0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 1, 'supervisor', pg_temp.d(-3, '11:00'), 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
ON CONFLICT (id_pesagem) DO NOTHING;

-- Older closed weighings of company 1, for longer date ranges and the report.
INSERT INTO zanto_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, data_criacao, placa, uf_placa,
    tara, data_tara, peso_bruto, data_peso_bruto, peso_liquido, usuario, transportadora, marca_caminhao,
    motorista, umidade, ard_avar, impureza, esverdeado, cancelado, peso_bruto_parcial)
SELECT 100 + n, 1, c.categoria, pg_temp.d(-7 - n * 2), v.placa, v.uf,
       v.tara + n * 10, pg_temp.d(-7 - n * 2, '07:00'),
       v.tara + n * 10 + 12000 + n * 850, pg_temp.d(-7 - n * 2, '10:30'),
       12000 + n * 850, CASE WHEN n % 3 = 0 THEN 'supervisor' ELSE 'operador' END,
       v.transportadora, v.marca, v.motorista,
       CASE WHEN c.categoria = 2 THEN 13.0 ELSE 0 END, CASE WHEN c.categoria = 2 THEN 1.0 ELSE 0 END,
       CASE WHEN c.categoria = 2 THEN 0.5 ELSE 0 END, 0, 0, 0
  FROM generate_series(1, 16) AS n
  JOIN (VALUES (0, 'ABC 1234', 'SP', 15000, 'TRANSPORTADORA RÁPIDO SUL LTDA', 'VOLVO', 'JOÃO DA SILVA'),
               (1, 'DEF 5678', 'MS', 18500, 'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA'),
               (2, 'VWX5E67', 'SC', 16000, 'FROTA PRÓPRIA', 'SCANIA', 'JOÃO DA SILVA'),
               (3, 'JKL 3456', 'SP', 14200, 'FROTA PRÓPRIA', 'VOLKSWAGEN', 'PEDRO SOUZA'))
       AS v(k, placa, uf, tara, transportadora, marca, motorista) ON v.k = n % 4
  JOIN (VALUES (0, 5), (1, 2), (2, 5), (3, 4)) AS c(k, categoria) ON c.k = n % 4
ON CONFLICT (id_pesagem) DO NOTHING;

-- Loading lists: 5001 (with child 5007) within limits; 5002 divergent; 5003 divergent and
-- released; 5004 partly dispatched; 5005 fully dispatched; 5006 billed, with seals;
-- 5008 two-stage within limits; 5009 nothing dispatched; 5010 company 2 within limits;
-- 5011 not bound to a weighing yet; 5020 the two-stage weighing still waiting for its
-- second location.
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa,
    codigo_veiculo, data_romaneio, quantidade_gancho, quantidade_pallet, diferenca_peso,
    data_liberacao_peso, usuario_liberacao_peso, justificativa_liberacao_peso,
    lacre_navio, lacre_inspecao, numero_lacre_agencia, numero_container, numero_lacre)
VALUES
  (5001, NULL, 1,    1, 1,  pg_temp.d(-4), 40, 0, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5002, NULL, 2,    1, 3,  pg_temp.d(-3), 0,  0, -1080, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5003, NULL, 3,    1, 11, pg_temp.d(-2), 0,  0, 650,   pg_temp.d(-1, '12:00'), 'supervisor',
   'Carga complementar de miúdos autorizada pelo cliente.', NULL, NULL, NULL, NULL, NULL),
  (5004, NULL, 4,    1, 2,  pg_temp.d(-1), 0,  4, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5005, NULL, 6,    1, 12, pg_temp.d(-2), 0,  0, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5006, NULL, 8,    1, 1,  pg_temp.d(-6), 0,  0, 0,     NULL, NULL, NULL,
   'MSC123456', 'SIF-889', 'RFB-55120', 'MSCU 123456-7', 'FBV-000981'),
  (5007, 5001, NULL, 1, 1,  pg_temp.d(-4), 0,  0, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5008, NULL, 14,   1, 3,  pg_temp.d(-3), 0,  0, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5009, NULL, 19,   2, 3,  pg_temp.d(-1), 0,  0, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5010, NULL, 20,   2, 1,  pg_temp.d(-2), 0,  0, 0,     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5011, NULL, NULL, 1, 6,  pg_temp.d(0),  0,  0, NULL,  NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5020, NULL, 13,   1, 11, pg_temp.d(0),  0,  0, NULL,  NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
ON CONFLICT (sequencial_romaneio) DO NOTHING;

INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, data_pedido, cliente,
                              expedido, situacao) VALUES
  (50011, 5001, 1, pg_temp.d(-5), 'SUPERMERCADOS PRIMAVERA LTDA', 1, 'A'),
  (50071, 5007, 1, pg_temp.d(-5), 'SUPERMERCADOS PRIMAVERA LTDA', 0, 'A'),
  (50021, 5002, 1, pg_temp.d(-4), 'DISTRIBUIDORA CENTRO-OESTE S.A.', 1, 'A'),
  (50031, 5003, 1, pg_temp.d(-3), 'ATACADÃO DO VALE LTDA', 1, 'A'),
  (50041, 5004, 1, pg_temp.d(-2), 'MERCADO BOM PREÇO', 1, 'A'),
  (50042, 5004, 1, pg_temp.d(-2), 'AÇOUGUE SÃO JORGE', 0, 'A'),
  (50051, 5005, 1, pg_temp.d(-3), 'SUPERMERCADOS PRIMAVERA LTDA', 1, 'A'),
  (50061, 5006, 1, pg_temp.d(-7), 'EXPORT MEAT TRADING LTD', 1, 'F'),
  (50081, 5008, 1, pg_temp.d(-3), 'DISTRIBUIDORA CENTRO-OESTE S.A.', 1, 'A'),
  (50091, 5009, 2, pg_temp.d(-1), 'REDE SUL DE ALIMENTOS', 0, 'A'),
  (50101, 5010, 2, pg_temp.d(-2), 'REDE SUL DE ALIMENTOS', 1, 'A'),
  (50111, 5011, 1, pg_temp.d(0),  'MERCADO BOM PREÇO', 0, 'A'),
  (50201, 5020, 1, pg_temp.d(0),  'ATACADÃO DO VALE LTDA', 1, 'A')
ON CONFLICT (sequencial_pedido) DO NOTHING;

INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, descricao_produto, expedido,
                                   quantidade_peso_bruto) VALUES
  (50011, 1, 'CONTRAFILÉ RESFRIADO',        1, 15000),
  (50011, 2, 'ALCATRA RESFRIADA',           1, 11900),
  (50071, 1, 'MIÚDOS CONGELADOS',           0, 500),
  (50021, 1, 'DIANTEIRO BOVINO',            1, 20000),
  (50021, 2, 'TRASEIRO BOVINO',             1, 16500),
  (50031, 1, 'CORTES CONGELADOS',           1, 27440),
  (50041, 1, 'COSTELA RESFRIADA',           1, 6000),
  (50042, 1, 'CARNE MOÍDA CONGELADA',       1, 3000),
  (50042, 2, 'LINGUIÇA TOSCANA',            0, 2500),
  (50051, 1, 'MIÚDOS CONGELADOS',           1, 11000),
  (50061, 1, 'CORTES CONGELADOS EXPORTAÇÃO', 1, 26800),
  (50081, 1, 'CAIXARIA - CORTES',           1, 11500),
  (50081, 2, 'TENDAL - MEIAS CARCAÇAS',     1, 12500),
  (50091, 1, 'MEIAS CARCAÇAS',              0, 30000),
  (50101, 1, 'CORTES RESFRIADOS',           1, 27400),
  (50111, 1, 'COSTELA RESFRIADA',           0, 8000),
  (50201, 1, 'CAIXARIA - CORTES',           1, 6300),
  (50201, 2, 'TENDAL - MEIAS CARCAÇAS',     1, 8100)
ON CONFLICT (sequencial_pedido, sequencial_item) DO NOTHING;

-- Item weighings: a complete one, a divergent justified one, a complete one, and a pending
-- exit (weighing 7 lists "Sim" under "Saída Pendente").
INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, peso_saida, usuario_saida,
    data_entrada, peso_entrada, usuario_entrada, justificativa, usuario_justificativa, data_justificativa)
VALUES
  (1, 1, pg_temp.d(-3, '08:00'), 30000, 'operador', pg_temp.d(-3, '08:40'), 29950, 'operador', NULL, NULL, NULL),
  (2, 4, pg_temp.d(0, '07:30'),  13500, 'operador', pg_temp.d(0, '08:10'),  12900, 'operador',
   'Devolução de duas caixas avariadas na doca 3.', 'operador', pg_temp.d(0, '08:20')),
  (3, 4, pg_temp.d(0, '08:30'),  13200, 'operador', pg_temp.d(0, '09:00'),  13150, 'operador', NULL, NULL, NULL),
  (4, 7, pg_temp.d(0, '08:50'),  16500, 'operador', NULL, NULL, NULL, NULL, NULL, NULL),
  -- divergent (450 kg with the company's limits of 200 and 300) and not yet justified: a new
  -- item of weighing 4 waits until the supervisor releases it
  (5, 4, pg_temp.d(0, '09:10'),  13400, 'operador', pg_temp.d(0, '09:40'),  12950, 'operador', NULL, NULL, NULL)
ON CONFLICT (id_pesagem_item) DO NOTHING;

-- Documents that keep weighings from being cancelled.
INSERT INTO zanto_ven.recepcao_produto (id_recepcao_produto, id_pesagem, codigo_empresa, data_recepcao)
OVERRIDING SYSTEM VALUE VALUES (1, 11, 1, pg_temp.d(-1, '16:00'))
ON CONFLICT (id_recepcao_produto) DO NOTHING;

INSERT INTO zanto_mat.nota_saida (id_nota_saida, nota_saida, serie, data_emissao, id_pesagem, codigo_empresa)
OVERRIDING SYSTEM VALUE VALUES (1, 4512, '1', pg_temp.d(-4, '14:00'), 18, 1)
ON CONFLICT (id_nota_saida) DO NOTHING;

-- The sequences and identity columns continue after the demo rows.
DO $$
DECLARE
  c record;
  v_max bigint;
BEGIN
  PERFORM setval('zanto_pec.sq_pesagem', GREATEST((SELECT max(id_pesagem) FROM zanto_pec.pesagem), 1));
  PERFORM setval('zanto_pec.sq_pesagem_item', GREATEST((SELECT max(id_pesagem_item) FROM zanto_pec.pesagem_item), 1));
  FOR c IN SELECT n.nspname, t.relname, a.attname
             FROM pg_catalog.pg_attribute a
             JOIN pg_catalog.pg_class t ON t.oid = a.attrelid
             JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace
            WHERE a.attidentity <> '' AND n.nspname LIKE 'zanto%' LOOP
    EXECUTE format('SELECT max(%I) FROM %I.%I', c.attname, c.nspname, c.relname) INTO v_max;
    IF v_max IS NOT NULL THEN
      PERFORM setval(pg_catalog.pg_get_serial_sequence(format('%I.%I', c.nspname, c.relname), c.attname), v_max);
    END IF;
  END LOOP;
END
$$;
