-- What the server itself enforces, whatever client writes the rows:
--   - weighings and item weighings of a company only for the logins allowed to use it
--     (row-level security, forced, so that it also binds the tables' owner);
--   - the user columns of weighings and items name the session's login when they change;
--   - one open weighing per plate (billing-checked categories), serialised between stations;
--   - the divergence of the loading lists is computed by the server when a save changes the
--     weighing's net weight, and released only through a routine that checks on the server
--     that the session's login may release;
--   - the company's mail settings, password included, only for a login that may release.
-- Superusers are the maintenance path: row-level security never binds them, and the
-- triggers below let them load data as it comes.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

CREATE OR REPLACE FUNCTION zanto.sessao_superusuario()
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT COALESCE((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user), false)
$$;

-- 1 when the session's login is an employee allowed to release loading divergences.
CREATE OR REPLACE FUNCTION zanto_rh.usuario_libera_divergencia()
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT COALESCE((SELECT pg_catalog.max(f.libera_carregamento_divergente)
                     FROM zanto_rh.funcionario f
                    WHERE pg_catalog.btrim(f.username) = session_user), 0)::integer
$$;

-- ------------------------------------------------------------------ company rights
ALTER TABLE zanto_pec.pesagem ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_pec.pesagem FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_pec.pesagem;
CREATE POLICY empresa_permitida ON zanto_pec.pesagem
  USING (zanto.permissao_empresa(codigo_empresa) = 1)
  WITH CHECK (zanto.permissao_empresa(codigo_empresa) = 1);

ALTER TABLE zanto_pec.pesagem_item ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_pec.pesagem_item FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_pec.pesagem_item;
CREATE POLICY empresa_permitida ON zanto_pec.pesagem_item
  USING (EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = pesagem_item.id_pesagem))
  WITH CHECK (EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = pesagem_item.id_pesagem));

-- A weight's provenance: seen and written for the weighings the login sees.
ALTER TABLE zanto_pec.pesagem_origem_peso ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_pec.pesagem_origem_peso FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_pec.pesagem_origem_peso;
CREATE POLICY empresa_permitida ON zanto_pec.pesagem_origem_peso
  USING (EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = pesagem_origem_peso.id_pesagem))
  WITH CHECK (EXISTS (SELECT 1 FROM zanto_pec.pesagem p WHERE p.id_pesagem = pesagem_origem_peso.id_pesagem));

-- ------------------------------------------------------------------ user stamps
-- The user columns named as the trigger's arguments: one that changes (or is filled on
-- insert) must name the session's login; null is allowed (a reversed reading clears its user).
CREATE OR REPLACE FUNCTION zanto.confere_usuarios()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  v_novo   jsonb := pg_catalog.to_jsonb(NEW);
  v_antigo jsonb := CASE WHEN TG_OP = 'UPDATE' THEN pg_catalog.to_jsonb(OLD) END;
  v_coluna text;
  v_nome   text;
BEGIN
  IF zanto.sessao_superusuario() THEN
    RETURN NEW;
  END IF;
  FOREACH v_coluna IN ARRAY TG_ARGV LOOP
    v_nome := v_novo ->> v_coluna;
    IF v_nome IS NOT NULL AND v_nome IS DISTINCT FROM (v_antigo ->> v_coluna) AND v_nome <> session_user THEN
      RAISE EXCEPTION 'O usuário % não é o usuário conectado (%).', v_nome, session_user
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END LOOP;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_usuarios
  BEFORE INSERT OR UPDATE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto.confere_usuarios('usuario', 'usuario_conferencia_bruto',
    'usuario_conferencia_tara', 'usuario_encerramento_manual', 'usuario_cancelamento', 'usuario_divergencia_tara');
CREATE OR REPLACE TRIGGER tg_pesagem_item_usuarios
  BEFORE INSERT OR UPDATE ON zanto_pec.pesagem_item
  FOR EACH ROW EXECUTE FUNCTION zanto.confere_usuarios('usuario_saida', 'usuario_entrada', 'usuario_justificativa');

-- ------------------------------------------------------------------ one open weighing per plate
-- A weighing of a billing-checked category that becomes open (inserted open, reopened, or
-- given another plate) waits for any other station saving the same plate (a lock held to
-- the end of the transaction), then is refused when another open weighing of that plate
-- from the last 15 days exists, in any company: the save-time check of the module, made
-- safe between stations. Plates are compared in their normal form (zanto.placa_normal).
CREATE OR REPLACE FUNCTION zanto_pec.pesagem_confere_aberta()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF zanto.sessao_superusuario() OR NEW.placa IS NULL OR COALESCE(NEW.cancelado, 0) = 1
     OR (COALESCE(NEW.peso_bruto, 0) <> 0 AND COALESCE(NEW.tara, 0) <> 0)
     OR NOT EXISTS (SELECT 1 FROM zanto_pec.categoria_pesagem c
                     WHERE c.id_categoria_pesagem = NEW.id_categoria_pesagem AND c.confere_faturamento = 1) THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' AND zanto.placa_normal(NEW.placa) IS NOT DISTINCT FROM zanto.placa_normal(OLD.placa)
     AND COALESCE(OLD.cancelado, 0) <> 1
     AND (COALESCE(OLD.peso_bruto, 0) = 0 OR COALESCE(OLD.tara, 0) = 0) THEN
    RETURN NEW;  -- was open already: nothing new
  END IF;
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('zanto_pec.pesagem aberta'),
                                           pg_catalog.hashtext(zanto.placa_normal(NEW.placa)));
  IF EXISTS (SELECT 1 FROM zanto_pec.pesagem p
              WHERE (COALESCE(p.peso_bruto, 0) = 0 OR COALESCE(p.tara, 0) = 0)
                AND p.data_criacao >= CAST(pg_catalog.clock_timestamp() AS timestamp(0)) - interval '15 days'
                AND zanto.placa_normal(p.placa) = zanto.placa_normal(NEW.placa)
                AND p.id_pesagem <> NEW.id_pesagem
                AND p.cancelado = 0) THEN
    RAISE EXCEPTION 'Operação não Permitida! Já existe uma pesagem aberta para este caminhão!';
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_aberta
  BEFORE INSERT OR UPDATE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.pesagem_confere_aberta();

-- ------------------------------------------------------------------ loading-list divergence
-- The limits a weighing's loading divergence was judged by: a truck of its lists whose fleet
-- type has both limits above 0 gives them, else the company's (what
-- pkg_pesagem.diferenca_romaneio judges by). maior: how far the net weight may exceed the loaded one; menor: fall short of it.
CREATE OR REPLACE FUNCTION pkg_pesagem.limites_divergencia(p_id_pesagem numeric)
RETURNS TABLE (maior numeric, menor numeric, origem varchar)
LANGUAGE sql STABLE
AS $$
  WITH frota AS (
    SELECT tf.peso_maximo_frota_balancao AS maior, tf.peso_minimo_frota_balancao AS menor
      FROM zanto_ven.romaneio r
      JOIN zanto_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
      JOIN zanto_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo
     WHERE r.id_pesagem = CAST(p_id_pesagem AS integer)
       AND tf.peso_maximo_frota_balancao > 0 AND tf.peso_minimo_frota_balancao > 0
     ORDER BY r.sequencial_romaneio
     LIMIT 1)
  SELECT COALESCE((SELECT f.maior FROM frota f), pv.peso_maximo_balancao, 0),
         COALESCE((SELECT f.menor FROM frota f), pv.peso_minimo_balancao, 0),
         CAST(CASE WHEN EXISTS (SELECT 1 FROM frota) THEN 'FROTA' ELSE 'EMPRESA' END AS varchar)
    FROM zanto_pec.pesagem p
    LEFT JOIN zanto_ven.parametros pv ON pv.codigo_empresa = p.codigo_empresa
   WHERE p.id_pesagem = CAST(p_id_pesagem AS integer)
$$;

-- The divergence of a weighing is the server's to judge, from its own rows: the net weight
-- (gross minus tare) against the weight dispatched on its loading lists (per master list, its
-- child lists counted under it, the dispatched items of dispatched orders plus hooks and
-- pallets at the company's average weights), outside the company's limits or, when a truck of
-- the lists has a fleet type with both limits above 0, that type's. The divergence is the
-- difference when outside the limits, else 0; null when nothing is dispatched yet, and for a
-- weighing of a company the login may not use.
CREATE OR REPLACE FUNCTION pkg_pesagem.diferenca_romaneio(p_id_pesagem numeric)
RETURNS numeric
LANGUAGE sql STABLE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  WITH listas AS (
    SELECT m.sequencial_romaneio,
           sum(i.itens + COALESCE(r.quantidade_gancho, 0) * COALESCE(pa.peso_medio_gancho, 0)
                       + COALESCE(r.quantidade_pallet, 0) * COALESCE(pa.peso_medio_pallet, 0)) AS peso
      FROM zanto_ven.romaneio m
      JOIN LATERAL (SELECT m.sequencial_romaneio, m.codigo_empresa, m.quantidade_gancho, m.quantidade_pallet
                    UNION ALL
                    SELECT f.sequencial_romaneio, f.codigo_empresa, f.quantidade_gancho, f.quantidade_pallet
                      FROM zanto_ven.romaneio f
                     WHERE f.sequencial_romaneio_mestre = m.sequencial_romaneio) r ON true
      JOIN LATERAL (SELECT sum(COALESCE(ip.quantidade_peso_bruto, 0)) AS itens
                      FROM zanto_ven.pedido pd
                      JOIN zanto_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido
                     WHERE pd.sequencial_romaneio = r.sequencial_romaneio
                       AND pd.expedido = 1 AND ip.expedido = 1) i ON i.itens IS NOT NULL
      LEFT JOIN zanto_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
     WHERE m.id_pesagem = CAST(p_id_pesagem AS integer)
       AND m.sequencial_romaneio_mestre IS NULL
     GROUP BY m.sequencial_romaneio),
  conta AS (
    SELECT COALESCE(p.peso_bruto, 0) - COALESCE(p.tara, 0) - (SELECT sum(l.peso) FROM listas l) AS diferenca,
           lim.maior, lim.menor
      FROM zanto_pec.pesagem p
      CROSS JOIN pkg_pesagem.limites_divergencia(p_id_pesagem) lim
     WHERE p.id_pesagem = CAST(p_id_pesagem AS integer)
       AND zanto.permissao_empresa(p.codigo_empresa) = 1
       AND EXISTS (SELECT 1 FROM listas))
  SELECT CASE WHEN c.diferenca > c.maior OR c.diferenca < -c.menor THEN c.diferenca ELSE 0 END
    FROM conta c
$$;

-- Records the divergence on the loading lists bound to the weighing when a save changes its
-- net weight (a new gross weight, or a new tare under a gross weight), in the save's own
-- transaction; a list whose divergence stays the same keeps its release, one whose divergence
-- changes loses it.
CREATE OR REPLACE FUNCTION pkg_pesagem.registrar_diferenca_romaneio()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_diferenca numeric;
BEGIN
  IF COALESCE(NEW.peso_bruto, 0) = COALESCE(OLD.peso_bruto, 0)
     AND (COALESCE(NEW.tara, 0) = COALESCE(OLD.tara, 0) OR COALESCE(NEW.peso_bruto, 0) = 0) THEN
    RETURN NULL;
  END IF;
  v_diferenca := COALESCE(pkg_pesagem.diferenca_romaneio(NEW.id_pesagem), 0);
  UPDATE zanto_ven.romaneio
     SET diferenca_peso = v_diferenca,
         usuario_liberacao_peso = NULL,
         data_liberacao_peso = NULL,
         justificativa_liberacao_peso = NULL
   WHERE id_pesagem = NEW.id_pesagem
     AND COALESCE(diferenca_peso, 0) <> v_diferenca;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_diferenca_romaneio
  AFTER UPDATE OF peso_bruto, tara ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION pkg_pesagem.registrar_diferenca_romaneio();

-- The divergence used to come from the client; no login hands it in any more.
DROP PROCEDURE IF EXISTS pkg_pesagem.atualizar_diferenca_romaneio(numeric, numeric);

-- Refuses a weighing outside the companies the session's login may use (the routines that
-- write for a login run as their owner, so row security does not stand in for this).
CREATE OR REPLACE FUNCTION pkg_pesagem.exigir_pesagem_da_empresa(p_id_pesagem numeric)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem p
                  WHERE p.id_pesagem = CAST(p_id_pesagem AS integer)
                    AND zanto.permissao_empresa(p.codigo_empresa) = 1) THEN
    RAISE EXCEPTION 'Pesagem % não encontrada nas empresas do usuário.', p_id_pesagem
      USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;
REVOKE EXECUTE ON FUNCTION pkg_pesagem.exigir_pesagem_da_empresa(numeric) FROM PUBLIC;

-- Releases the divergence of every loading list of the weighing in the name of the session's
-- login, which must be an employee allowed to release (the caller connects as the
-- supervisor). Returns the number of lists released.
CREATE OR REPLACE FUNCTION pkg_pesagem.liberar_divergencia(p_id_pesagem numeric, p_justificativa varchar)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_linhas integer;
BEGIN
  IF zanto_rh.usuario_libera_divergencia() <> 1 THEN
    RAISE EXCEPTION 'Usuário sem permissão para Liberar Divergência de Peso!'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  PERFORM pkg_pesagem.exigir_pesagem_da_empresa(p_id_pesagem);
  IF p_justificativa IS NULL OR pg_catalog.btrim(p_justificativa) = '' THEN
    RAISE EXCEPTION 'Informe a justificativa da liberação.';
  END IF;
  UPDATE zanto_ven.romaneio
     SET data_liberacao_peso = CAST(pg_catalog.clock_timestamp() AS timestamp(0)),
         usuario_liberacao_peso = session_user,
         justificativa_liberacao_peso = p_justificativa
   WHERE id_pesagem = CAST(p_id_pesagem AS integer);
  GET DIAGNOSTICS v_linhas = ROW_COUNT;
  RETURN v_linhas;
END
$$;

-- The company's mail settings for the release notice, password included, for a login
-- allowed to release only.
CREATE OR REPLACE FUNCTION pkg_pesagem.parametros_email(p_codigo_empresa numeric)
RETURNS TABLE (codigo_empresa integer, host_pop varchar, host_smtp varchar, porta_pop integer,
               email varchar, senha varchar, porta_smtp integer, possui_conexao_segura_ssl numeric,
               utiliza_autenticacao_servidor numeric, gravar_senha_autenticacao numeric)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF zanto_rh.usuario_libera_divergencia() <> 1 THEN
    RAISE EXCEPTION 'Usuário sem permissão para Liberar Divergência de Peso!'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN QUERY
    SELECT e.codigo_empresa, e.smtp, e.smtp, e.pop3, e.mail_faturamento_saida, e.senha_faturamento,
           e.porta, e.possui_conexao_segura_ssl, e.utiliza_autenticacao_servidor,
           e.gravar_senha_autenticacao
      FROM zanto_fis.empresa e
     WHERE e.codigo_empresa = CAST(p_codigo_empresa AS integer)
       AND zanto.permissao_empresa(e.codigo_empresa) = 1;
END
$$;

-- ------------------------------------------------------------------ deletions
-- A login whose screens may not delete (zanto.permissao_tela's no_delete) deletes nothing on
-- the server either: neither a weighing nor its items.
CREATE OR REPLACE FUNCTION zanto_pec.confere_exclusao()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NOT zanto.sessao_superusuario() AND pkg_zanto.get_no_delete() = 1 THEN
    RAISE EXCEPTION 'Usuário sem permissão para excluir registros.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN OLD;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_exclusao
  BEFORE DELETE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.confere_exclusao();
CREATE OR REPLACE TRIGGER tg_pesagem_item_exclusao
  BEFORE DELETE ON zanto_pec.pesagem_item
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.confere_exclusao();

-- The weighing is deleted through this routine, not by a privilege on the table: a privilege to
-- delete from the table would also let a login lock the whole table against every station
-- (LOCK TABLE). Deletes the weighing, with its item weighings, when it is still as it was read
-- (its row version; a weighing the login cannot see is not found) and returns its number;
-- returns no row otherwise.
CREATE OR REPLACE FUNCTION pkg_pesagem.excluir_pesagem(p_id_pesagem numeric, p_versao text)
RETURNS TABLE (id_pesagem integer)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  DELETE FROM zanto_pec.pesagem_item i
   USING zanto_pec.pesagem p
   WHERE i.id_pesagem = p.id_pesagem
     AND p.id_pesagem = CAST(p_id_pesagem AS integer)
     AND CAST(p.xmin AS text) = p_versao
     AND zanto.permissao_empresa(p.codigo_empresa) = 1;
  RETURN QUERY
    DELETE FROM zanto_pec.pesagem p
     WHERE p.id_pesagem = CAST(p_id_pesagem AS integer)
       AND CAST(p.xmin AS text) = p_versao
       AND zanto.permissao_empresa(p.codigo_empresa) = 1
    RETURNING p.id_pesagem;
END
$$;

-- ------------------------------------------------------------------ notices
-- A notice names the login that wrote it.
CREATE OR REPLACE TRIGGER tg_notificacao_usuario
  BEFORE INSERT OR UPDATE ON zanto.notificacao
  FOR EACH ROW EXECUTE FUNCTION zanto.confere_usuarios('usuario_criacao');

-- ------------------------------------------------------------------ loading lists and orders
-- Seen only for the companies the login may use, like the weighings they belong to.
ALTER TABLE zanto_ven.romaneio ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_ven.romaneio FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_ven.romaneio;
CREATE POLICY empresa_permitida ON zanto_ven.romaneio
  USING (zanto.permissao_empresa(codigo_empresa) = 1);
ALTER TABLE zanto_ven.pedido ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_ven.pedido FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_ven.pedido;
CREATE POLICY empresa_permitida ON zanto_ven.pedido
  USING (zanto.permissao_empresa(codigo_empresa) = 1);
ALTER TABLE zanto_ven.item_pedido ENABLE ROW LEVEL SECURITY;
ALTER TABLE zanto_ven.item_pedido FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON zanto_ven.item_pedido;
CREATE POLICY empresa_permitida ON zanto_ven.item_pedido
  USING (EXISTS (SELECT 1 FROM zanto_ven.pedido pd WHERE pd.sequencial_pedido = item_pedido.sequencial_pedido));

-- ------------------------------------------------------------------ item weighings
-- The justification of a divergent item is a release: written only by this routine, on the
-- session of a login allowed to release (the supervisor's own connection), in that login's name
-- and at the server's time. The item must be divergent: its entry weight taken and the
-- difference of exit and entry outside the truck's fleet-type limits (each above 0) or else the
-- company's.
CREATE OR REPLACE FUNCTION pkg_pesagem.justificar_item(p_id_pesagem_item numeric, p_justificativa varchar)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_item       zanto_pec.pesagem_item;
  v_divergente boolean;
BEGIN
  IF zanto_rh.usuario_libera_divergencia() <> 1 THEN
    RAISE EXCEPTION 'Usuário sem permissão para Liberar Divergência de Peso!'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT i.* INTO v_item
    FROM zanto_pec.pesagem_item i
    JOIN zanto_pec.pesagem p ON p.id_pesagem = i.id_pesagem
   WHERE i.id_pesagem_item = CAST(p_id_pesagem_item AS integer)
     AND zanto.permissao_empresa(p.codigo_empresa) = 1
     FOR UPDATE OF i;
  IF v_item.id_pesagem_item IS NULL THEN
    RAISE EXCEPTION 'Pesagem de controle % não encontrada nas empresas do usuário.', p_id_pesagem_item
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF pg_catalog.length(pg_catalog.btrim(COALESCE(p_justificativa, ''))) < 15 THEN
    RAISE EXCEPTION 'É necessário informar uma justificativa maior que quinze caracteres!';
  END IF;
  IF pg_catalog.btrim(COALESCE(v_item.justificativa, '')) <> '' THEN
    RAISE EXCEPTION 'Atenção! Registro já Justificado!';
  END IF;
  SELECT COALESCE(v_item.peso_entrada, 0) <> 0
         AND (v_item.peso_saida - v_item.peso_entrada
                > CASE WHEN COALESCE(tf.peso_maximo_frota_balancao, 0) > 0 THEN tf.peso_maximo_frota_balancao
                       ELSE COALESCE(pa.peso_maximo_balancao, 0) END
              OR v_item.peso_saida - v_item.peso_entrada
                < -CASE WHEN COALESCE(tf.peso_minimo_frota_balancao, 0) > 0 THEN tf.peso_minimo_frota_balancao
                        ELSE COALESCE(pa.peso_minimo_balancao, 0) END)
    INTO v_divergente
    FROM zanto_pec.pesagem p
    LEFT JOIN LATERAL (SELECT e.codigo_tipo FROM zanto_fro.equipamento e
                        WHERE e.numero_placa = p.placa
                        ORDER BY e.codigo_equipamento LIMIT 1) e ON true
    LEFT JOIN zanto_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo
    LEFT JOIN zanto_ven.parametros pa ON pa.codigo_empresa = p.codigo_empresa
   WHERE p.id_pesagem = v_item.id_pesagem;
  IF v_divergente IS NOT TRUE THEN
    RAISE EXCEPTION 'Atenção! Não possui divergência de pesos para justificar!';
  END IF;
  UPDATE zanto_pec.pesagem_item i
     SET justificativa = p_justificativa,
         usuario_justificativa = session_user,
         data_justificativa = CAST(pg_catalog.clock_timestamp() AS timestamp(0))
   WHERE i.id_pesagem_item = v_item.id_pesagem_item;
  RETURN 1;
END
$$;

-- Outside that routine an item's justification stays as it is. The module's item save writes
-- back the first 200 characters it reads of a longer justification: that keeps the whole text.
CREATE OR REPLACE FUNCTION zanto_pec.pesagem_item_confere_justificativa()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.justificativa IS DISTINCT FROM OLD.justificativa
     AND pg_catalog.length(NEW.justificativa) = 200 AND pg_catalog.left(OLD.justificativa, 200) = NEW.justificativa THEN
    NEW.justificativa := OLD.justificativa;
  END IF;
  -- (inside pkg_pesagem.justificar_item the statement runs as the routine's owner)
  IF zanto.sessao_superusuario()
     OR COALESCE((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = current_user), false) THEN
    RETURN NEW;
  END IF;
  IF (TG_OP = 'INSERT' AND (NEW.justificativa IS NOT NULL OR NEW.usuario_justificativa IS NOT NULL
                            OR NEW.data_justificativa IS NOT NULL))
     OR (TG_OP = 'UPDATE' AND (NEW.justificativa, NEW.usuario_justificativa, NEW.data_justificativa)
                              IS DISTINCT FROM (OLD.justificativa, OLD.usuario_justificativa, OLD.data_justificativa)) THEN
    RAISE EXCEPTION 'A justificativa de uma pesagem de controle é gravada somente pela liberação do supervisor.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_item_justificativa
  BEFORE INSERT OR UPDATE ON zanto_pec.pesagem_item
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.pesagem_item_confere_justificativa();
