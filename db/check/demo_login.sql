-- Run as each demo user (variable usuario): the demo makes the screens meaningful.
\set ON_ERROR_STOP 1
BEGIN;
\ir funcoes.sql

SELECT pg_temp.afirma(session_user = :'usuario', 'logged in with the demo password');
SELECT pg_temp.afirma(zanto.permissao_empresa(1) = 1 AND zanto.permissao_empresa(2) = 1, 'both companies');
SELECT pg_temp.afirma(count(*) = 2, 'two companies with logos')
  FROM zanto_fis.empresa WHERE logotipo IS NOT NULL AND substr(logotipo, 1, 2) = 'BM'::bytea;
-- The last seven days hold pending, closed and cancelled weighings of company 1.
SELECT pg_temp.afirma(count(DISTINCT CASE WHEN COALESCE(cancelado, 0) = 1 THEN 'C'
                                          WHEN peso_bruto = 0 OR tara = 0 THEN 'P' ELSE 'F' END) = 3,
                      'pending, closed and cancelled in the last 7 days')
  FROM zanto_pec.pesagem
 WHERE codigo_empresa = 1 AND id_categoria_pesagem = 1
   AND data_criacao BETWEEN current_date - 7 AND current_date;
SELECT pg_temp.afirma(count(*) = 5 AND bool_and(permite_estornar_peso_balancao = 1), 'category permissions')
  FROM zanto_pec.categoria_pesagem_usuario WHERE usuario = session_user;
SELECT pg_temp.afirma(pkg_pesagem.status_veiculo(id_pesagem, tara) IN ('A', 'L', 'E', 'C'), 'vehicle status')
  FROM zanto_pec.pesagem WHERE id_categoria_pesagem = 1;
SELECT pg_temp.afirma(nextval('zanto_pec.sq_pesagem') > 0, 'weighing sequence');
SELECT pg_temp.afirma(COALESCE((SELECT libera_carregamento_divergente FROM zanto_rh.funcionario
                                 WHERE username = session_user), 0)
                      = CASE WHEN session_user = 'operador' THEN 0 ELSE 1 END,
                      'only supervisor and administrator release divergences');
SELECT pg_temp.afirma(pg_has_role(session_user, 'zanto_admin', 'MEMBER') = (session_user = 'administrador'),
                      'only the administrator holds zanto_admin');
ROLLBACK;
