-- The module's routines are for its roles only.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['zanto', 'zanto_pec', 'zanto_ven', 'zanto_fis', 'zanto_fro',
                           'zanto_rh', 'zanto_mat', 'zanto_pcp', 'pkg_zanto', 'pkg_erro',
                           'pkg_pesagem', 'pkg_inconsistencia_contabil',
                           'pkg_parametro_balanca_item'] LOOP
    EXECUTE format('REVOKE EXECUTE ON ALL ROUTINES IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO zanto_user, zanto_admin', s);
  END LOOP;
END
$$;
