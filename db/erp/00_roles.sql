-- Cluster-wide group roles of the weighing module. Safe to run on every database of a
-- cluster and as often as wanted: roles are only created when missing.
--   zanto_user   everything an operator of the module needs
--   zanto_admin  zanto_user plus maintenance of permissions and settings
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'zanto_user') THEN
    CREATE ROLE zanto_user NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'zanto_admin') THEN
    CREATE ROLE zanto_admin NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1
                   FROM pg_catalog.pg_auth_members m
                   JOIN pg_catalog.pg_roles g ON g.oid = m.roleid
                   JOIN pg_catalog.pg_roles u ON u.oid = m.member
                  WHERE g.rolname = 'zanto_user' AND u.rolname = 'zanto_admin') THEN
    GRANT zanto_user TO zanto_admin;
  END IF;
END
$$;
