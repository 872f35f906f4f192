-- What the server itself enforces, whatever client writes the rows:
--   - weighings and item weighings of a company only for the logins allowed to use it
--     (row-level security, forced, so that it also binds the tables' owner);
--   - the user columns of weighings and items name the session's login when they change;
--   - one open weighing per plate (billing-checked categories), serialised between stations;
--   - the divergence of the loading lists is recorded, and released, only through routines:
--     the release checks on the server that the session's login may release;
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
-- safe between stations.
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
  IF TG_OP = 'UPDATE' AND NEW.placa IS NOT DISTINCT FROM OLD.placa AND COALESCE(OLD.cancelado, 0) <> 1
     AND (COALESCE(OLD.peso_bruto, 0) = 0 OR COALESCE(OLD.tara, 0) = 0) THEN
    RETURN NEW;  -- was open already: nothing new
  END IF;
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('zanto_pec.pesagem aberta'),
                                           pg_catalog.hashtext(NEW.placa));
  IF EXISTS (SELECT 1 FROM zanto_pec.pesagem p
              WHERE (COALESCE(p.peso_bruto, 0) = 0 OR COALESCE(p.tara, 0) = 0)
                AND p.data_criacao >= CAST(pg_catalog.clock_timestamp() AS timestamp(0)) - interval '15 days'
                AND p.placa = NEW.placa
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
-- Records the divergence found on saving a weighing on its loading lists and withdraws any
-- earlier release (the save of a new gross weight).
CREATE OR REPLACE PROCEDURE pkg_pesagem.atualizar_diferenca_romaneio(p_id_pesagem numeric,
                                                                   p_diferenca_peso numeric)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem p
                  WHERE p.id_pesagem = CAST(p_id_pesagem AS integer)
                    AND zanto.permissao_empresa(p.codigo_empresa) = 1) THEN
    RETURN;  -- no weighing of a company of the user: nothing of it to record
  END IF;
  UPDATE zanto_ven.romaneio
     SET diferenca_peso = p_diferenca_peso,
         usuario_liberacao_peso = NULL,
         data_liberacao_peso = NULL,
         justificativa_liberacao_peso = NULL
   WHERE id_pesagem = CAST(p_id_pesagem AS integer);
END
$$;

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
  IF NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem p
                  WHERE p.id_pesagem = CAST(p_id_pesagem AS integer)
                    AND zanto.permissao_empresa(p.codigo_empresa) = 1) THEN
    RAISE EXCEPTION 'Pesagem % não encontrada nas empresas do usuário.', p_id_pesagem
      USING ERRCODE = 'insufficient_privilege';
  END IF;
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
