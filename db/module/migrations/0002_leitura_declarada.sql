-- Plates compared in one form, and the readings a workstation declares for the save in
-- progress. Every statement leaves an existing object as it is, so a re-run changes nothing.

-- A plate in the one form plates are compared in: upper case, without blanks and hyphens
-- ("abc 1234", "ABC-1234" and "ABC1234" are one truck). What the user typed is what is stored.
CREATE OR REPLACE FUNCTION zanto.placa_normal(p_placa text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.upper(pg_catalog.translate(p_placa, ' -', '')) $$;

-- The list and the vehicle look-up match plates in their normal form; so do the gate-entry
-- search and the open-weighing check.
CREATE INDEX IF NOT EXISTS ix_equipamento_placa_normal ON zanto_fro.equipamento
  ((zanto.placa_normal(numero_placa)), codigo_equipamento);
CREATE INDEX IF NOT EXISTS ix_controle_veiculo_placa_normal ON zanto_pec.controle_veiculo
  ((zanto.placa_normal(placa_veiculo)), codigo_empresa) WHERE data_saida IS NULL;
CREATE INDEX IF NOT EXISTS ix_pesagem_placa_normal ON zanto_pec.pesagem
  ((zanto.placa_normal(placa)), data_criacao);
CREATE INDEX IF NOT EXISTS ix_pesagem_placa_normal_id ON zanto_pec.pesagem
  ((zanto.placa_normal(placa)), id_pesagem);

-- What the module declares about the weights of the save in progress: which device each
-- reading came from, with its raw frame (the one thing only the workstation knows). A
-- declaration lives only inside the transaction that made it: the server's save path reads it
-- when the weighing or item row is written, turns it into provenance rows, and drops it; what
-- is left at the end of the transaction is dropped then (it described no change).
CREATE TABLE IF NOT EXISTS zanto_pec.pesagem_leitura_declarada (
  id_declaracao    bigint GENERATED ALWAYS AS IDENTITY,
  transacao        xid8          NOT NULL DEFAULT pg_catalog.pg_current_xact_id(),
  id_pesagem       integer       NOT NULL,
  id_pesagem_item  integer,
  tipo_peso        varchar(20)   NOT NULL,
  operacao         varchar(10)   NOT NULL,
  origem           varchar(10),
  peso             numeric(14,3) NOT NULL,
  estacao          varchar(100)  NOT NULL,
  quadro           bytea,
  estavel_ms       integer,
  data_leitura     timestamp(3),
  CONSTRAINT pk_pesagem_leitura_declarada PRIMARY KEY (id_declaracao),
  CONSTRAINT ck_leitura_declarada_tipo CHECK (tipo_peso IN ('BRUTO', 'TARA', 'CONFERENCIA_BRUTO',
    'CONFERENCIA_TARA', 'ITEM_SAIDA', 'ITEM_ENTRADA', 'BRUTO_PARCIAL')),
  CONSTRAINT ck_leitura_declarada_operacao CHECK (
       (operacao = 'LEITURA' AND origem IN ('INDICADOR', 'ARQUIVO', 'DIGITADO'))
    OR (operacao = 'ESTORNO' AND origem IS NULL)),
  CONSTRAINT ck_leitura_declarada_quadro CHECK (
    (quadro IS NULL AND estavel_ms IS NULL) OR origem = 'INDICADOR')
);
CREATE INDEX IF NOT EXISTS ix_leitura_declarada_transacao ON zanto_pec.pesagem_leitura_declarada
  (transacao, id_pesagem, id_declaracao);
