-- The weighing list's tabs for every category of company 1: a cancelled weighing of each
-- category that had none, and a pending one for "DIVERSOS". Dated relative to the day the
-- demo database is built, like the movement.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

INSERT INTO zanto_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, data_criacao, placa, uf_placa,
    tara, data_tara, peso_bruto, data_peso_bruto, peso_liquido, usuario, transportadora, marca_caminhao,
    motorista, umidade, ard_avar, impureza, esverdeado, cancelado, usuario_cancelamento, data_cancelamento,
    peso_bruto_parcial, observacao)
VALUES
  (60, 1, 2, current_date - 2, 'JKL 3456', 'SP', 14210, current_date - 2 + time '07:15',
   41350, current_date - 2 + time '09:05', 27140, 'operador', 'FROTA PRÓPRIA', 'VOLKSWAGEN', 'PEDRO SOUZA',
   14.5, 1.2, 0.6, 0, 1, 'supervisor', current_date - 2 + time '10:00', 0, 'Lançada na categoria errada.'),
  (61, 1, 3, current_date - 3, 'DEF 5678', 'MS', 18470, current_date - 3 + time '06:40',
   0, NULL, -18470, 'operador', 'TRANSLOG CARGAS LTDA', 'MERCEDES-BENZ', 'CARLOS PEREIRA',
   0, 0, 0, 0, 1, 'operador', current_date - 3 + time '08:20', 0, 'Caminhão trocado na doca.'),
  (62, 1, 4, current_date - 1, 'PQR 2468', 'PR', 9800, current_date - 1 + time '13:10',
   27650, current_date - 1 + time '12:40', 17850, 'operador', 'TRANSPORTADORA RÁPIDO SUL LTDA', 'VOLVO',
   'ANTÔNIO LIMA', 0, 0, 0, 0, 1, 'supervisor', current_date - 1 + time '15:30', 0, 'Pesagem em duplicidade.'),
  (63, 1, 5, current_date, 'STU 1357', 'SP', 7350, current_date + time '08:05',
   0, NULL, -7350, 'operador', 'FROTA PRÓPRIA', 'FORD', 'JOÃO DA SILVA',
   0, 0, 0, 0, 0, NULL, NULL, 0, 'Retorno de manutenção.')
ON CONFLICT (id_pesagem) DO NOTHING;

DO $$
BEGIN
  PERFORM setval('zanto_pec.sq_pesagem', GREATEST((SELECT max(id_pesagem) FROM zanto_pec.pesagem), 1));
END
$$;
