-- The demo workstation's scale: the indicator simulator (balanca-sim) over TCP at
-- 127.0.0.1:4001, Toledo continuous format, read by the generic parser. The workstation is
-- found by its name, so the demo runs with ClientName=DEMO-BALANCA.
--
-- Toledo frame: STX, status bytes A, B, C, six weight digits, six tare digits, CR (then an
-- optional checksum byte, which the framer drops before the next STX). The weight field
-- starts at position 5 once CR/LF are removed; status byte B is at position 3 as received
-- and reads ' ' (0x20: gross, positive, kg, no motion) when the weight is stable and '('
-- (0x28, motion bit set) while it moves.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
INSERT INTO zanto_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
                               posicao_inicio_seq_pesagem, tamanho_seq_pesagem)
OVERRIDING SYSTEM VALUE VALUES
  (1, 'TOLEDO', 'G', 0, 0, 0),
  (2, 'LIDER',  'A', 0, 0, 0)
ON CONFLICT (id_balanca) DO NOTHING;

INSERT INTO zanto_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
    armazena_buffer, bits_dados, bits_parada, bits_segundos, caracter_estab, caracter_zerada,
    casas_decimais_arredonda_peso, controle_fluxo, fim_string, inicio_string, intervalo_peso,
    mascara_string_peso, numero_decimais, paridade, porta, posicoes_estab, posicoes_peso,
    quantidade_verificacao_peso, sleep, tamanho_string, utiliza_estabilizacao_balanca,
    variacao_verificacao_peso, utiliza_estabilizacao_balancao, terminal_sem_porta_serial,
    utiliza_rfid, terminal_dif, usa_spool_impressao_etiqueta)
OVERRIDING SYSTEM VALUE
SELECT e.codigo_empresa, e.codigo_empresa, 'DEMO-BALANCA', 'TOLEDO',
       0, 8, 1, 9600, ' ', '0',
       0, 'NENHUM', 13, 2, 0,
       '###,##0', 0, 'NENHUM', NULL, 3, 5,
       3, 0, 6, 1,
       10, 1, 1,
       0, 0, 0
  FROM (VALUES (1), (2)) AS e(codigo_empresa)
ON CONFLICT (id_parametro_balanca) DO NOTHING;

INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca,
    id_balanca, descricao, padrao, comunicacao, ip, ip_porta, detectar_porta_serial, tamanho_buffer)
OVERRIDING SYSTEM VALUE
SELECT p.id_parametro_balanca, p.id_parametro_balanca, 1, 'BALANÇÃO (SIMULADOR TCP)', 1, 'I',
       '127.0.0.1', 4001, 0, 0
  FROM zanto_pcp.parametro_balanca p
 WHERE p.estacao = 'DEMO-BALANCA'
ON CONFLICT (id_parametro_balanca_item) DO NOTHING;

-- Weighing tickets print in page layout C (company lines, entry and exit weights) in the
-- demo. A layout switched by hand is kept when the demo is applied again.
UPDATE zanto.config_zanto SET layout_ticket_balancao = 'LAYOUT_C'
 WHERE layout_ticket_balancao IS NULL OR layout_ticket_balancao = 'LAYOUT_A';
