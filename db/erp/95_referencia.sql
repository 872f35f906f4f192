-- Reference data every database of the module holds (also the test template): the states,
-- the configuration row with its defaults, and messages of the constraints users meet.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

INSERT INTO zanto_mat.estado (uf, nome) VALUES
  ('.',  'Não informado'),
  ('AC', 'Acre'), ('AL', 'Alagoas'), ('AP', 'Amapá'), ('AM', 'Amazonas'), ('BA', 'Bahia'),
  ('CE', 'Ceará'), ('DF', 'Distrito Federal'), ('ES', 'Espírito Santo'), ('GO', 'Goiás'),
  ('MA', 'Maranhão'), ('MT', 'Mato Grosso'), ('MS', 'Mato Grosso do Sul'),
  ('MG', 'Minas Gerais'), ('PA', 'Pará'), ('PB', 'Paraíba'), ('PR', 'Paraná'),
  ('PE', 'Pernambuco'), ('PI', 'Piauí'), ('RJ', 'Rio de Janeiro'),
  ('RN', 'Rio Grande do Norte'), ('RS', 'Rio Grande do Sul'), ('RO', 'Rondônia'),
  ('RR', 'Roraima'), ('SC', 'Santa Catarina'), ('SP', 'São Paulo'), ('SE', 'Sergipe'),
  ('TO', 'Tocantins')
ON CONFLICT (uf) DO NOTHING;

INSERT INTO zanto.config_zanto (id_config, calculo_faturamento, layout_ticket_balancao,
                                arquivo_balancao, utiliza_validacao_carga_exped)
VALUES (1, NULL, 'LAYOUT_A', NULL, 0)
ON CONFLICT (id_config) DO NOTHING;

INSERT INTO zanto.mensagem_restricao (nome_restricao, mensagem) VALUES
  ('pk_pesagem', 'Já existe uma pesagem com este número.'),
  ('fk_romaneio_pesagem', 'A pesagem está vinculada a um romaneio e não pode ser excluída.'),
  ('fk_pesagem_item_pesagem', 'A pesagem possui pesagens de controle saída/entrada e não pode ser excluída.'),
  ('fk_recepcao_produto_pesagem', 'A pesagem está vinculada a uma recepção de produtos e não pode ser excluída.'),
  ('fk_nota_saida_pesagem', 'A pesagem está vinculada a uma nota de saída e não pode ser excluída.'),
  ('fk_pesagem_categoria', 'Categoria de pesagem não cadastrada.'),
  ('fk_pesagem_empresa', 'Empresa não cadastrada.'),
  ('ck_pesagem_local_parcial', 'Local de carregamento da 1ª pesagem inválido.'),
  ('ck_pesagem_local_final', 'Local de carregamento da 2ª pesagem inválido.'),
  ('ck_config_zanto_uma_linha', 'A configuração do sistema tem uma única linha.')
ON CONFLICT (nome_restricao) DO NOTHING;
