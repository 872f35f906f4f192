-- Privileges of the module's group roles on schemas, tables and sequences (the routines'
-- EXECUTE privileges are granted with the routines). Re-running only re-grants.
--
-- zanto_user works with every table of the module, except the tables that hold access
-- rights (screen permissions, companies per user, category permissions, employees with their
-- release right, superiors): those only zanto_admin may change, or an operator could grant
-- himself the rights the module checks.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
DO $$
DECLARE
  s text;
  somente_leitura constant text[] := ARRAY[
    'zanto.permissao_tela', 'zanto.usuario_empresa', 'zanto.mensagem_restricao',
    'zanto_pec.categoria_pesagem_usuario',
    'zanto_rh.funcionario', 'zanto_rh.funcionario_subordinado'];
  t text;
BEGIN
  FOREACH s IN ARRAY ARRAY['zanto', 'zanto_pec', 'zanto_ven', 'zanto_fis', 'zanto_fro',
                           'zanto_rh', 'zanto_mat', 'zanto_pcp', 'pkg_zanto', 'pkg_erro',
                           'pkg_pesagem', 'pkg_inconsistencia_contabil',
                           'pkg_parametro_balanca_item'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO zanto_user, zanto_admin', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO zanto_admin', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO zanto_user', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO zanto_user, zanto_admin', s);
  END LOOP;
  FOREACH t IN ARRAY somente_leitura LOOP
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE ON %s FROM zanto_user', t);
  END LOOP;
  -- Session-private rows are reached through their views only.
  REVOKE ALL ON zanto.zanto_session_dados, zanto_fis.inconsistencia_contabilizacao_dados
    FROM zanto_user, zanto_admin;
END
$$;
