-- The module's own tables and columns as of its first versioned release. Databases that ran
-- the module before its objects carried a version already hold them: every statement here
-- leaves an existing object as it is, so such a database is adopted without a change.

-- Where every weight of a weighing came from: one row per reading (live indicator, weight
-- file, typed by hand) and per reversal, written in the transaction that saves the weighing,
-- in the order they happened. The login and the time of the row are the server's own
-- (defaults operators cannot override); data_leitura is the server time the module stamped on
-- the reading itself. Rows outlive the weighing they describe (no foreign key), so a deleted
-- weighing keeps its trail.
CREATE TABLE IF NOT EXISTS zanto_pec.pesagem_origem_peso (
  id_origem_peso   bigint GENERATED ALWAYS AS IDENTITY,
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
  usuario          varchar(63)   NOT NULL DEFAULT session_user,
  data_registro    timestamp(3)  NOT NULL DEFAULT clock_timestamp(),
  CONSTRAINT pk_pesagem_origem_peso PRIMARY KEY (id_origem_peso),
  CONSTRAINT ck_origem_peso_tipo CHECK (tipo_peso IN ('BRUTO', 'TARA', 'CONFERENCIA_BRUTO',
    'CONFERENCIA_TARA', 'ITEM_SAIDA', 'ITEM_ENTRADA', 'BRUTO_PARCIAL')),
  CONSTRAINT ck_origem_peso_operacao CHECK (
       (operacao = 'LEITURA' AND origem IN ('INDICADOR', 'ARQUIVO', 'DIGITADO'))
    OR (operacao = 'ESTORNO' AND origem IS NULL)),
  -- a frame and its stable time belong to a live reading only
  CONSTRAINT ck_origem_peso_quadro CHECK (
    (quadro IS NULL AND estavel_ms IS NULL) OR origem = 'INDICADOR'),
  CONSTRAINT ck_origem_peso_item CHECK ((id_pesagem_item IS NOT NULL) = (tipo_peso LIKE 'ITEM%'))
);
CREATE INDEX IF NOT EXISTS ix_origem_peso_pesagem ON zanto_pec.pesagem_origem_peso
  (id_pesagem, tipo_peso, id_origem_peso);

-- Milliseconds without a readable reading after which the station's scale counts as out of
-- communication (no weight is offered); empty or 0: 2000.
ALTER TABLE zanto_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tempo_sem_leitura integer;
