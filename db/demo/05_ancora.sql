-- The day the demo movement is dated from. A demo database cloned later from a template
-- moves its dates to today with:  SELECT zanto_demo.atualizar_datas();
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
CREATE SCHEMA IF NOT EXISTS zanto_demo;

CREATE TABLE IF NOT EXISTS zanto_demo.ancora (
  id         integer NOT NULL DEFAULT 1,
  data_base  date    NOT NULL,
  CONSTRAINT pk_ancora PRIMARY KEY (id),
  CONSTRAINT ck_ancora_uma_linha CHECK (id = 1)
);
INSERT INTO zanto_demo.ancora (id, data_base) VALUES (1, current_date) ON CONFLICT (id) DO NOTHING;

-- Shifts every date-time of the module's tables by the days between the anchor and today,
-- then moves the anchor; returns the days shifted. Triggers (the last-change stamp, foreign
-- keys) stay quiet during the shift, which needs a superuser.
CREATE OR REPLACE FUNCTION zanto_demo.atualizar_datas()
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
  v_dias  integer;
  t       record;
  v_sets  text;
BEGIN
  SELECT current_date - data_base INTO v_dias FROM zanto_demo.ancora WHERE id = 1 FOR UPDATE;
  IF v_dias IS NULL OR v_dias = 0 THEN
    RETURN 0;
  END IF;
  PERFORM pg_catalog.set_config('session_replication_role', 'replica', true);
  FOR t IN SELECT n.nspname, c.relname,
                  pg_catalog.string_agg(pg_catalog.format('%1$I = %1$I + %2$s', a.attname,
                                                          pg_catalog.format('interval ''%s days''', v_dias)),
                                        ', ') AS sets
             FROM pg_catalog.pg_attribute a
             JOIN pg_catalog.pg_class c ON c.oid = a.attrelid AND c.relkind = 'r'
             JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE (n.nspname LIKE 'zanto\_%' OR n.nspname = 'zanto')
              AND n.nspname <> 'zanto_demo'
              AND a.attnum > 0 AND NOT a.attisdropped
              AND a.atttypid IN ('timestamp'::regtype, 'date'::regtype)
            GROUP BY n.nspname, c.relname LOOP
    EXECUTE pg_catalog.format('UPDATE %I.%I SET %s', t.nspname, t.relname, t.sets);
  END LOOP;
  PERFORM pg_catalog.set_config('session_replication_role', 'origin', true);
  UPDATE zanto_demo.ancora SET data_base = current_date WHERE id = 1;
  RETURN v_dias;
END
$$;
