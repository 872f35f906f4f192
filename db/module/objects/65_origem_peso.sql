-- The trail of every weight, written by the server.
--
-- Each write of a weighing or an item weighing that changes a weight, its date or its user
-- leaves provenance rows (zanto_pec.pesagem_origem_peso) in the same transaction, written here
-- and nowhere else: logins can neither insert nor change them. What only the workstation knows
-- (the device a reading came from and its raw frame) it declares first in
-- zanto_pec.pesagem_leitura_declarada, inside the save's transaction; a declaration counts
-- only for the weight it describes (its last declaration of that kind carries the weight the
-- row now holds, or a reversal when it now holds 0). A change nobody declared is recorded as
-- typed, and typing needs the typing right of the weighing's category
-- (permite_alterar_peso_balancao; check-weighings the check-weighing right), checked here;
-- a reading that reverses or replaces a gross, partial or tare weight already taken needs the
-- reversal right (permite_estornar_peso_balancao).
-- Moving the partial weight of a two-stage weighing to its final stage (manual closing) and
-- back (reopening) keeps the origin the server recorded for it.
-- Superusers load data as it comes: what they declare is written, nothing else is asked.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

ALTER TABLE zanto_pec.pesagem_leitura_declarada ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_pec.pesagem_leitura_declarada FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS transacao_atual ON zanto_pec.pesagem_leitura_declarada;
CREATE POLICY transacao_atual ON zanto_pec.pesagem_leitura_declarada
  USING (transacao = pg_catalog.pg_current_xact_id_if_assigned())
  WITH CHECK (transacao = pg_catalog.pg_current_xact_id());

-- Declarations nobody used go with the transaction that made them.
CREATE OR REPLACE FUNCTION zanto_pec.leitura_declarada_descartar()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  DELETE FROM zanto_pec.pesagem_leitura_declarada d WHERE d.id_declaracao = NEW.id_declaracao;
  RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS tg_leitura_declarada_descartar ON zanto_pec.pesagem_leitura_declarada;
CREATE CONSTRAINT TRIGGER tg_leitura_declarada_descartar
  AFTER INSERT ON zanto_pec.pesagem_leitura_declarada
  DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.leitura_declarada_descartar();

-- 1 when the session's login may type weights of the kind in the category.
CREATE OR REPLACE FUNCTION zanto_pec.usuario_digita_peso(p_id_categoria integer, p_tipo_peso text)
RETURNS boolean
LANGUAGE sql STABLE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT COALESCE((SELECT CASE WHEN p_tipo_peso LIKE 'CONFERENCIA%' THEN u.permite_conferir_pesagem
                               ELSE u.permite_alterar_peso_balancao END = 1
                     FROM zanto_pec.categoria_pesagem_usuario u
                    WHERE u.id_categoria_pesagem = p_id_categoria
                      AND u.usuario = session_user), false)
$$;

-- True when the session's login may reverse or read again a weight already taken in the
-- category (permite_estornar_peso_balancao).
CREATE OR REPLACE FUNCTION zanto_pec.usuario_estorna_peso(p_id_categoria integer)
RETURNS boolean
LANGUAGE sql STABLE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT COALESCE((SELECT u.permite_estornar_peso_balancao = 1
                     FROM zanto_pec.categoria_pesagem_usuario u
                    WHERE u.id_categoria_pesagem = p_id_categoria
                      AND u.usuario = session_user), false)
$$;

-- The workstation a row the server writes by itself names: the one the save declared, else
-- the client's application name or address.
CREATE OR REPLACE FUNCTION zanto_pec.estacao_sessao(p_declarada text)
RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT COALESCE(p_declarada,
                  NULLIF(pg_catalog.current_setting('application_name', true), ''),
                  pg_catalog.host(pg_catalog.inet_client_addr()),
                  'local')
$$;

-- The trigger of both tables. Its arguments come in fours: the kind, its weight column, its
-- date column and its user column ('' when the kind has none).
CREATE OR REPLACE FUNCTION zanto_pec.gravar_origem_pesos()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_novo       jsonb := pg_catalog.to_jsonb(NEW);
  v_antigo     jsonb := CASE WHEN TG_OP = 'UPDATE' THEN pg_catalog.to_jsonb(OLD) ELSE '{}'::jsonb END;
  v_item       integer := CAST(v_novo ->> 'id_pesagem_item' AS integer);
  v_id         integer := CAST(v_novo ->> 'id_pesagem' AS integer);
  v_super      boolean := zanto.sessao_superusuario();
  v_transacao  xid8 := pg_catalog.pg_current_xact_id();
  v_categoria  integer;
  v_estacao    text;
  v_i          integer;
  v_tipo       text;
  v_col_peso   text;
  v_col_data   text;
  v_col_usu    text;
  v_peso       numeric;
  v_data       timestamp;
  v_ultima     zanto_pec.pesagem_leitura_declarada;
  v_movido     text;
  v_outro      zanto_pec.pesagem_origem_peso;
  v_declarados text[] := ARRAY[]::text[];
BEGIN
  SELECT p.id_categoria_pesagem INTO v_categoria FROM zanto_pec.pesagem p WHERE p.id_pesagem = v_id;
  SELECT d.estacao INTO v_estacao
    FROM zanto_pec.pesagem_leitura_declarada d
   WHERE d.transacao = v_transacao AND d.id_pesagem = v_id
   ORDER BY d.id_declaracao DESC LIMIT 1;

  FOR v_i IN 0 .. pg_catalog.array_length(TG_ARGV, 1) / 4 - 1 LOOP
    v_tipo := TG_ARGV[4 * v_i];
    v_col_peso := TG_ARGV[4 * v_i + 1];
    v_col_data := TG_ARGV[4 * v_i + 2];
    v_col_usu := TG_ARGV[4 * v_i + 3];
    v_peso := COALESCE(CAST(v_novo ->> v_col_peso AS numeric), 0);
    v_data := CAST(v_novo ->> v_col_data AS timestamp);
    CONTINUE WHEN v_peso = COALESCE(CAST(v_antigo ->> v_col_peso AS numeric), 0)
              AND v_data IS NOT DISTINCT FROM CAST(v_antigo ->> v_col_data AS timestamp)
              AND (v_col_usu = '' OR (v_novo ->> v_col_usu) IS NOT DISTINCT FROM (v_antigo ->> v_col_usu));

    SELECT d.* INTO v_ultima
      FROM zanto_pec.pesagem_leitura_declarada d
     WHERE d.transacao = v_transacao AND d.id_pesagem = v_id
       AND d.id_pesagem_item IS NOT DISTINCT FROM v_item AND d.tipo_peso = v_tipo
     ORDER BY d.id_declaracao DESC LIMIT 1;

    IF v_ultima.id_declaracao IS NOT NULL
       AND ((v_ultima.operacao = 'LEITURA' AND v_ultima.peso = v_peso)
            OR (v_ultima.operacao = 'ESTORNO' AND v_peso = 0)) THEN
      -- Declared. Reversing a gross, partial or tare weight already taken, or reading it
      -- again, needs the reversal right.
      IF NOT v_super AND v_tipo IN ('BRUTO', 'TARA', 'BRUTO_PARCIAL')
         AND COALESCE(CAST(v_antigo ->> v_col_peso AS numeric), 0) <> 0
         AND NOT zanto_pec.usuario_estorna_peso(v_categoria) THEN
        RAISE EXCEPTION 'Atenção! Operação não permitida, usuário sem permissão de estorno na Categoria de Pesagem %-%',
          v_categoria, (SELECT c.descricao FROM zanto_pec.categoria_pesagem c WHERE c.id_categoria_pesagem = v_categoria)
          USING ERRCODE = 'insufficient_privilege';
      END IF;
      -- A typed reading among them, or a date no reading of today can carry, is typing.
      IF NOT v_super AND NOT zanto_pec.usuario_digita_peso(v_categoria, v_tipo)
         AND (EXISTS (SELECT 1 FROM zanto_pec.pesagem_leitura_declarada d
                       WHERE d.transacao = v_transacao AND d.id_pesagem = v_id
                         AND d.id_pesagem_item IS NOT DISTINCT FROM v_item AND d.tipo_peso = v_tipo
                         AND d.origem = 'DIGITADO')
              OR v_data NOT BETWEEN CAST(pg_catalog.clock_timestamp() AS timestamp) - interval '1 day'
                                AND CAST(pg_catalog.clock_timestamp() AS timestamp) + interval '5 minutes') THEN
        RAISE EXCEPTION 'Operação não permitida! O usuário % não tem permissão para digitar pesos ou datas na Categoria de Pesagem %.',
          session_user, v_categoria USING ERRCODE = 'insufficient_privilege';
      END IF;
      v_declarados := v_declarados || v_tipo;
      CONTINUE;
    END IF;

    -- A stage of a two-stage weighing moved whole to the other one (closing, reopening).
    v_movido := NULL;
    IF TG_OP = 'UPDATE' AND v_tipo IN ('BRUTO', 'BRUTO_PARCIAL') THEN
      IF v_tipo = 'BRUTO' THEN
        IF COALESCE(NEW.peso_bruto_parcial, 0) = 0 AND v_peso = COALESCE(OLD.peso_bruto_parcial, 0) AND v_peso <> 0
           AND v_data IS NOT DISTINCT FROM OLD.data_peso_bruto_parcial THEN
          v_movido := 'BRUTO_PARCIAL';
        ELSIF v_peso = 0 AND COALESCE(NEW.peso_bruto_parcial, 0) = COALESCE(OLD.peso_bruto, 0)
              AND NEW.data_peso_bruto_parcial IS NOT DISTINCT FROM OLD.data_peso_bruto THEN
          v_movido := '';  -- emptied: its weight went to the partial stage
        END IF;
      ELSE
        IF COALESCE(NEW.peso_bruto, 0) = 0 AND v_peso = COALESCE(OLD.peso_bruto, 0) AND v_peso <> 0
           AND v_data IS NOT DISTINCT FROM OLD.data_peso_bruto THEN
          v_movido := 'BRUTO';
        ELSIF v_peso = 0 AND COALESCE(NEW.peso_bruto, 0) = COALESCE(OLD.peso_bruto_parcial, 0)
              AND NEW.data_peso_bruto IS NOT DISTINCT FROM OLD.data_peso_bruto_parcial THEN
          v_movido := '';
        END IF;
      END IF;
    END IF;
    IF v_movido = '' THEN
      INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao)
      VALUES (v_id, v_tipo, 'ESTORNO', NULL, COALESCE(CAST(v_antigo ->> v_col_peso AS numeric), 0),
              zanto_pec.estacao_sessao(v_estacao));
      CONTINUE;
    ELSIF v_movido IS NOT NULL THEN
      -- The weight keeps the origin of its reading; one the server has no reading of (loaded
      -- before any trail) moves as typed, though nobody typed it now.
      SELECT o.* INTO v_outro
        FROM zanto_pec.pesagem_origem_peso o
       WHERE o.id_pesagem = v_id AND o.tipo_peso = v_movido AND o.id_pesagem_item IS NULL
         AND o.operacao = 'LEITURA' AND o.peso = v_peso
       ORDER BY o.id_origem_peso DESC LIMIT 1;
      INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao, quadro,
                                                 estavel_ms, data_leitura)
      VALUES (v_id, v_tipo, 'LEITURA', COALESCE(v_outro.origem, 'DIGITADO'), v_peso,
              COALESCE(v_outro.estacao, zanto_pec.estacao_sessao(v_estacao)), v_outro.quadro, v_outro.estavel_ms,
              COALESCE(v_outro.data_leitura, v_data));
      CONTINUE;
    END IF;

    -- Nobody declared it: typed.
    IF v_super THEN
      CONTINUE;
    END IF;
    IF NOT zanto_pec.usuario_digita_peso(v_categoria, v_tipo) THEN
      RAISE EXCEPTION 'Operação não permitida! O peso não foi lido da balança e o usuário % não tem permissão para digitar pesos ou datas na Categoria de Pesagem %.',
        session_user, v_categoria USING ERRCODE = 'insufficient_privilege';
    END IF;
    INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, id_pesagem_item, tipo_peso, operacao, origem, peso,
                                               estacao, data_leitura)
    VALUES (v_id, v_item, v_tipo, 'LEITURA', 'DIGITADO', v_peso, zanto_pec.estacao_sessao(v_estacao), v_data);
  END LOOP;

  -- The declared readings of the weights that changed, in the order they happened.
  INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, id_pesagem_item, tipo_peso, operacao, origem, peso,
                                             estacao, quadro, estavel_ms, data_leitura)
  SELECT d.id_pesagem, d.id_pesagem_item, d.tipo_peso, d.operacao, d.origem, d.peso, d.estacao, d.quadro,
         d.estavel_ms, d.data_leitura
    FROM zanto_pec.pesagem_leitura_declarada d
   WHERE d.transacao = v_transacao AND d.id_pesagem = v_id
     AND d.id_pesagem_item IS NOT DISTINCT FROM v_item AND d.tipo_peso = ANY (v_declarados)
   ORDER BY d.id_declaracao;
  DELETE FROM zanto_pec.pesagem_leitura_declarada d
   WHERE d.transacao = v_transacao AND d.id_pesagem = v_id AND d.id_pesagem_item IS NOT DISTINCT FROM v_item;
  RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tg_pesagem_origem_pesos
  AFTER INSERT OR UPDATE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.gravar_origem_pesos(
    'BRUTO', 'peso_bruto', 'data_peso_bruto', '',
    'TARA', 'tara', 'data_tara', '',
    'BRUTO_PARCIAL', 'peso_bruto_parcial', 'data_peso_bruto_parcial', '',
    'CONFERENCIA_BRUTO', 'peso_bruto_conferencia', 'data_conferencia_bruto', 'usuario_conferencia_bruto',
    'CONFERENCIA_TARA', 'peso_tara_conferencia', 'data_conferencia_tara', 'usuario_conferencia_tara');
CREATE OR REPLACE TRIGGER tg_pesagem_item_origem_pesos
  AFTER INSERT OR UPDATE ON zanto_pec.pesagem_item
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.gravar_origem_pesos(
    'ITEM_SAIDA', 'peso_saida', 'data_saida', 'usuario_saida',
    'ITEM_ENTRADA', 'peso_entrada', 'data_entrada', 'usuario_entrada');

-- A weighing always names a user: the one who created it, then the one who took a weight;
-- a write that clears it keeps the last one.
CREATE OR REPLACE FUNCTION zanto_pec.pesagem_usuario_presente()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW.usuario IS NULL THEN
    NEW.usuario := CASE WHEN TG_OP = 'UPDATE' THEN COALESCE(OLD.usuario, session_user) ELSE session_user END;
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_usuario_presente
  BEFORE INSERT OR UPDATE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.pesagem_usuario_presente();
