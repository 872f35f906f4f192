-- Privileges of the module's group roles on schemas, tables and sequences (the routines'
-- EXECUTE privileges are granted with the routines). Re-running first takes every write
-- away from zanto_user and then grants again, so a database built with wider grants is
-- narrowed too.
--
-- zanto_user (every operator's login) reads what the module reads and writes only what the
-- module writes:
--   zanto_pec.pesagem        insert and update of the columns the weighing's save and the
--                            cancellation write (row-level security by company; the user
--                            stamps are checked by a trigger); deletion through its routine
--   zanto_pec.pesagem_item   insert, update by column (row-level security through the weighing;
--                            the justification only through pkg_pesagem.justificar_item);
--                            deleted with its weighing by pkg_pesagem.excluir_pesagem
--   zanto_pec.pesagem_leitura_declarada
--                            insert only, of what a workstation alone knows about the readings
--                            of the save in progress (device, raw frame); the server's save path
--                            turns them into provenance rows (zanto_pec.pesagem_origem_peso is
--                            read-only to it: only the server writes it)
--   zanto.notificacao        insert (the tare-divergence notice)
--   the session-private rows (zanto.zanto_session, the accounting inconsistencies), which
--                            row-level security keeps to the session that wrote them
-- Everything else is read-only to it: billing, orders and loading lists (their divergence
-- and release columns change only through pkg_pesagem's routines), parameters, limits,
-- configuration, companies (without the mail password), the fleet, the scale parameters
-- (the detected port through its routine) and the tables that hold access rights.
-- zanto_admin maintains everything.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
DO $$
DECLARE
  s text;
  esquemas constant text[] := ARRAY['zanto', 'zanto_pec', 'zanto_ven', 'zanto_fis', 'zanto_fro',
                                    'zanto_rh', 'zanto_mat', 'zanto_pcp', 'pkg_zanto', 'pkg_erro',
                                    'pkg_pesagem', 'pkg_inconsistencia_contabil',
                                    'pkg_parametro_balanca_item'];
  -- Columns of a weighing that the save writes (insert adds the key, category and company);
  -- the cancellation writes its own three.
  colunas_gravadas constant text :=
    'placa, uf_placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido, data_criacao, '
    'observacao, usuario, transportadora, marca_caminhao, motorista, identidade, '
    'diferenca_peso_tara, usuario_divergencia_tara, justificativa_divergencia_tara, '
    'numero_container, placa_container, uf_placa_container, umidade, ard_avar, impureza, '
    'esverdeado, documento_controle, justificativa_tara, peso_bruto_conferencia, '
    'peso_tara_conferencia, data_conferencia_tara, data_conferencia_bruto, '
    'usuario_conferencia_tara, usuario_conferencia_bruto, observacao_conferencia, '
    'sequencial_controle_veiculo, peso_bruto_parcial, local_pesagem_parcial, '
    'local_pesagem_final, data_peso_bruto_parcial, data_encerramento_manual, '
    'usuario_encerramento_manual';
BEGIN
  FOREACH s IN ARRAY esquemas LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO zanto_user, zanto_admin', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO zanto_admin', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO zanto_admin', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM zanto_user', s);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM zanto_user', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO zanto_user', s);
  END LOOP;

  -- The company's mail password is read only through pkg_pesagem.parametros_email, by a
  -- login allowed to release divergences.
  REVOKE SELECT ON zanto_fis.empresa FROM zanto_user;
  GRANT SELECT (codigo_empresa, razao_social, nome_fantasia, cnpj, endereco, numero, bairro, cidade,
                uf, telefone, logotipo, smtp, pop3, porta, mail_faturamento_saida,
                possui_conexao_segura_ssl, utiliza_autenticacao_servidor, gravar_senha_autenticacao)
    ON zanto_fis.empresa TO zanto_user;

  -- Weighings and item weighings.
  EXECUTE format('GRANT INSERT (id_pesagem, id_categoria_pesagem, codigo_empresa, %s) '
                 'ON zanto_pec.pesagem TO zanto_user', colunas_gravadas);
  EXECUTE format('GRANT UPDATE (cancelado, usuario_cancelamento, data_cancelamento, %s) '
                 'ON zanto_pec.pesagem TO zanto_user', colunas_gravadas);
  -- (a weighing is deleted through pkg_pesagem.excluir_pesagem: no DELETE on the table, which
  -- would let a login lock it against every station)
  -- Items: inserted and updated by column (a privilege on the whole table would let a login lock
  -- it); deleted only with their weighing, by its routine.
  GRANT INSERT ON zanto_pec.pesagem_item TO zanto_user;
  GRANT UPDATE (data_saida, peso_saida, usuario_saida, data_entrada, peso_entrada, usuario_entrada, justificativa,
                usuario_justificativa, data_justificativa)
    ON zanto_pec.pesagem_item TO zanto_user;
  GRANT USAGE ON SEQUENCE zanto_pec.sq_pesagem, zanto_pec.sq_pesagem_item TO zanto_user;
  GRANT INSERT (id_pesagem, id_pesagem_item, tipo_peso, operacao, origem, peso, estacao, quadro,
                estavel_ms, data_leitura)
    ON zanto_pec.pesagem_leitura_declarada TO zanto_user;

  -- The tare-divergence notice.
  GRANT INSERT ON zanto.notificacao TO zanto_user;
  GRANT USAGE ON SEQUENCE zanto.sq_notificacao TO zanto_user;

  -- Session-private rows, through their views (the posting's staging table is written by the
  -- ERP's posting routine on the operator's session).
  GRANT INSERT, UPDATE, DELETE ON zanto.zanto_session TO zanto_user;
  GRANT INSERT, DELETE ON zanto_fis.inconsistencia_contabilizacao TO zanto_user;
  GRANT INSERT, DELETE ON zanto_fis.inconsistencia_contabil_pendente TO zanto_user;
  REVOKE ALL ON zanto.zanto_session_dados, zanto_fis.inconsistencia_contabilizacao_dados
    FROM zanto_user, zanto_admin;
END
$$;
