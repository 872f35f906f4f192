-- The weighing list opens a page at a time, newest first, in the tab's state. Every statement
-- leaves an existing object as it is, so a re-run changes nothing.

-- The list a weighing is in: P pending (a weight missing), F closed, C cancelled. A weight never
-- taken may be stored as null: it counts as 0, so that every weighing is in exactly one list.
CREATE OR REPLACE FUNCTION zanto_pec.situacao_pesagem(p_cancelado numeric, p_peso_bruto numeric, p_tara numeric)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN COALESCE(p_cancelado, 0) = 1 THEN 'C'
                  WHEN COALESCE(p_peso_bruto, 0) = 0 OR COALESCE(p_tara, 0) = 0 THEN 'P'
                  ELSE 'F' END $$;

-- A page of the list: company, category and state by equality, then the weighings newest
-- first, so that a page's numbers are the next entries of one index range. The columns the
-- state and the days are checked on ride along, so the numbers are read from the index alone
-- (and the planner, which cannot tell how many weighings a window holds, still sees that
-- reading on in order and stopping at a page costs less than sorting the window).
CREATE INDEX IF NOT EXISTS ix_pesagem_pagina ON zanto_pec.pesagem
  (codigo_empresa, id_categoria_pesagem, (zanto_pec.situacao_pesagem(cancelado, peso_bruto, tara)), id_pesagem DESC)
  INCLUDE (data_criacao, cancelado, peso_bruto, tara);
