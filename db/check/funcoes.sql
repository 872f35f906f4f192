-- What every check file asserts with (included by each, \ir funcoes.sql, inside its
-- transaction; the functions go with the session).
--   pg_temp.afirma(ok, texto)                a condition that must hold
--   pg_temp.recusado(texto, sql)             a statement the server must refuse; prints why
--   pg_temp.recusado_por(texto, sql, motivo) the same, for that reason (a LIKE pattern)
CREATE FUNCTION pg_temp.afirma(p_ok boolean, p_texto text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_ok IS NOT TRUE THEN RAISE EXCEPTION 'check failed: %', p_texto; END IF;
END $$;
CREATE FUNCTION pg_temp.recusado_por(p_texto text, p_sql text, p_motivo text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  BEGIN
    EXECUTE p_sql;
  EXCEPTION WHEN OTHERS THEN
    IF SQLERRM NOT LIKE p_motivo THEN
      RAISE EXCEPTION 'check failed: % refused for another reason: %', p_texto, SQLERRM;
    END IF;
    RAISE NOTICE 'recusado: % -> % (%)', p_texto, SQLERRM, SQLSTATE;
    RETURN;
  END;
  RAISE EXCEPTION 'check failed: % was accepted', p_texto;
END $$;
CREATE FUNCTION pg_temp.recusado(p_texto text, p_sql text) RETURNS void
LANGUAGE sql AS $$ SELECT pg_temp.recusado_por(p_texto, p_sql, '%') $$;
