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
  -- only a scale of a station of a company the login may use
  UPDATE zanto_pcp.parametro_balanca_item i
     SET porta = pg_catalog.btrim(p_porta)
    FROM zanto_pcp.parametro_balanca p
   WHERE i.id_parametro_balanca_item = CAST(p_id_parametro_balanca_item AS integer)
     AND p.id_parametro_balanca = i.id_parametro_balanca
     AND zanto.permissao_empresa(p.codigo_empresa) = 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Balança % não cadastrada na parametrização da estação.',
      p_id_parametro_balanca_item;
  END IF;
END
$$;
