-- A station's reading rules for the indicator and the weight file. Every statement leaves an
-- existing column as it is, so a re-run changes nothing.

-- 1: the station's Toledo indicator sends a check byte after each frame, so a frame without a
-- valid one is never read (without it the line is recognised by its frames).
ALTER TABLE zanto_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS exige_checksum numeric(1);
-- Seconds after which a weight file is too old to be the weight on the scale now; empty or 0:
-- 300 (five minutes).
ALTER TABLE zanto_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS idade_maxima_arquivo_peso integer;
