-- Stores the serial port found for a workstation's scale (port detection). The scale
-- parameters are read-only to the operators: this routine writes the port and nothing else.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
CREATE OR REPLACE PROCEDURE pkg_parametro_balanca_item.setar_porta_serial_balanca(
  p_id_parametro_balanca_item numeric,
  p_porta                     varchar)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF p_porta IS NULL OR pg_catalog.btrim(p_porta) = '' THEN
    RAISE EXCEPTION 'Porta serial não informada.';
  END IF;
  UPDATE zanto_pcp.parametro_balanca_item
     SET porta = pg_catalog.btrim(p_porta)
   WHERE id_parametro_balanca_item = CAST(p_id_parametro_balanca_item AS integer);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Balança % não cadastrada na parametrização da estação.',
      p_id_parametro_balanca_item;
  END IF;
END
$$;
