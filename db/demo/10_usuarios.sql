-- Demo login roles (cluster-wide). The passwords are settings: the environment variables
-- BALANCAO_SENHA_OPERADOR, BALANCAO_SENHA_SUPERVISOR and BALANCAO_SENHA_ADMINISTRADOR of
-- the psql that applies this file, by default the role names themselves. They are lower
-- case because the supervisor login turns typed passwords into lower case.
--   operador       weighs (zanto_user)
--   supervisor     weighs and may release loading divergences (zanto_user)
--   administrador  administers the module (zanto_admin)
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
\getenv senha_operador BALANCAO_SENHA_OPERADOR
\if :{?senha_operador}
\else
  \set senha_operador operador
\endif
\getenv senha_supervisor BALANCAO_SENHA_SUPERVISOR
\if :{?senha_supervisor}
\else
  \set senha_supervisor supervisor
\endif
\getenv senha_administrador BALANCAO_SENHA_ADMINISTRADOR
\if :{?senha_administrador}
\else
  \set senha_administrador administrador
\endif

SELECT format('CREATE ROLE %I LOGIN', r)
  FROM unnest(ARRAY['operador', 'supervisor', 'administrador']) AS r
 WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = r)
\gexec

ALTER ROLE operador LOGIN PASSWORD :'senha_operador';
ALTER ROLE supervisor LOGIN PASSWORD :'senha_supervisor';
ALTER ROLE administrador LOGIN PASSWORD :'senha_administrador';

SELECT format('GRANT %I TO %I', g, u)
  FROM (VALUES ('zanto_user', 'operador'), ('zanto_user', 'supervisor'),
               ('zanto_admin', 'administrador')) AS m(g, u)
 WHERE NOT pg_catalog.pg_has_role(u, g, 'MEMBER')
\gexec
