-- The net weight of a weighing is the server's: whatever a login writes, a weighing stores its
-- gross weight (the final one, else the partial one of a two-stage weighing still between
-- stages) minus its tare, the figure the screens show and the list, the tickets and the
-- report read. Superusers load data as it comes.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

CREATE OR REPLACE FUNCTION zanto_pec.pesagem_peso_liquido()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NOT zanto.sessao_superusuario() THEN
    NEW.peso_liquido := COALESCE(NULLIF(NEW.peso_bruto, 0), NEW.peso_bruto_parcial, 0) - COALESCE(NEW.tara, 0);
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER tg_pesagem_peso_liquido
  BEFORE INSERT OR UPDATE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.pesagem_peso_liquido();
