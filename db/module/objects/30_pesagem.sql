-- Weighing routines: loaded weight and vehicle status from the loading lists, the list
-- numbers of a weighing, and the server-side stamp of the last change.
--
-- The loading lists of a weighing are the lists bound to it (romaneio.id_pesagem) and
-- their child lists (sequencial_romaneio_mestre one of those). Keys arrive as numeric
-- (parameters are untyped on the client) and are cast once, so the indexes are used.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly

CREATE OR REPLACE FUNCTION zanto_ven.romaneios_pesagem(p_id_pesagem numeric)
RETURNS SETOF zanto_ven.romaneio
LANGUAGE sql STABLE
AS $$
  SELECT r.*
    FROM zanto_ven.romaneio r
   WHERE r.id_pesagem = CAST(p_id_pesagem AS integer)
  UNION ALL
  -- a child list has one master, so it comes once; one bound itself is already above
  SELECT f.*
    FROM zanto_ven.romaneio m
    JOIN zanto_ven.romaneio f ON f.sequencial_romaneio_mestre = m.sequencial_romaneio
   WHERE m.id_pesagem = CAST(p_id_pesagem AS integer)
     AND f.id_pesagem IS DISTINCT FROM CAST(p_id_pesagem AS integer)
$$;

-- The weight loaded according to the weighing's loading lists, in kg: per list, the gross
-- weight of its dispatched items of dispatched orders plus hooks and pallets at the
-- company's average weights. Null when the weighing has no loading list.
--
-- peso_romaneio_pesagem is a plain SQL table function, so that a list reading it for
-- thousands of weighings has it inlined into its own plan instead of one call per row.
CREATE OR REPLACE FUNCTION pkg_pesagem.peso_romaneio_pesagem(p_id_pesagem numeric)
RETURNS TABLE (peso numeric)
LANGUAGE sql STABLE
AS $$
  SELECT pg_catalog.sum(
           COALESCE((SELECT pg_catalog.sum(COALESCE(ip.quantidade_peso_bruto, 0))
                       FROM zanto_ven.pedido pd
                       JOIN zanto_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido
                      WHERE pd.sequencial_romaneio = l.sequencial_romaneio
                        AND pd.expedido = 1
                        AND ip.expedido = 1), 0)
         + COALESCE(l.quantidade_gancho, 0) * COALESCE(pa.peso_medio_gancho, 0)
         + COALESCE(l.quantidade_pallet, 0) * COALESCE(pa.peso_medio_pallet, 0))
    FROM zanto_ven.romaneios_pesagem(p_id_pesagem) l
    LEFT JOIN zanto_ven.parametros pa ON pa.codigo_empresa = l.codigo_empresa
$$;

CREATE OR REPLACE FUNCTION pkg_pesagem.peso_romaneio(p_id_pesagem numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT s.peso FROM pkg_pesagem.peso_romaneio_pesagem(p_id_pesagem) s
$$;

-- Where the truck stands in the loading process:
--   A  Aguardando Pesagem          no tare yet: the empty truck must be weighed first
--   L  Liberado para Carregamento  tare taken, nothing of its orders dispatched yet (or no
--                                  loading list bound yet)
--   E  Em Carregamento             part of its orders or items dispatched
--   C  Carregamento Concluído      every order of its loading lists dispatched
--
-- status_veiculo_pesagem is a plain SQL table function, so the planner inlines it into the
-- statement that reads it: a list computes the status of thousands of weighings inside its
-- own plan instead of one routine call per row. The lists are only looked at when there is
-- a tare.
CREATE OR REPLACE FUNCTION pkg_pesagem.status_veiculo_pesagem(p_id_pesagem numeric, p_tara numeric)
RETURNS TABLE (status varchar)
LANGUAGE sql STABLE
AS $$
  SELECT CAST(CASE WHEN COALESCE(p_tara, 0) = 0 THEN 'A'
                   WHEN s.pedidos = 0 THEN 'L'
                   WHEN s.expedidos = s.pedidos THEN 'C'
                   WHEN s.expedidos > 0 OR s.itens_exp > 0 THEN 'E'
                   ELSE 'L' END AS varchar)
    FROM (SELECT pg_catalog.count(*) AS pedidos,
                 pg_catalog.count(*) FILTER (WHERE COALESCE(pd.expedido, 0) = 1) AS expedidos,
                 pg_catalog.count(*) FILTER (WHERE EXISTS (SELECT 1 FROM zanto_ven.item_pedido ip
                                                            WHERE ip.sequencial_pedido = pd.sequencial_pedido
                                                              AND ip.expedido = 1)) AS itens_exp
            FROM zanto_ven.romaneios_pesagem(p_id_pesagem) l
            JOIN zanto_ven.pedido pd ON pd.sequencial_romaneio = l.sequencial_romaneio
           WHERE COALESCE(p_tara, 0) <> 0) AS s
$$;

-- The same for one weighing, for statements that call it as a value.
CREATE OR REPLACE FUNCTION pkg_pesagem.status_veiculo(p_id_pesagem numeric, p_tara numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT s.status FROM pkg_pesagem.status_veiculo_pesagem(p_id_pesagem, p_tara) s
$$;

-- The numbers of the loading lists bound to the weighing, in ascending order, joined by ", ".
-- Null when there is none.
CREATE OR REPLACE FUNCTION zanto_ven.concatena_romaneio(p_id_pesagem numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT pg_catalog.string_agg(r.sequencial_romaneio::text, ', ' ORDER BY r.sequencial_romaneio)
    FROM zanto_ven.romaneio r
   WHERE r.id_pesagem = CAST(p_id_pesagem AS integer)
$$;

-- Who changed a weighing last, and when (server clock, session user). A write that changes
-- nothing leaves the stamp alone.
CREATE OR REPLACE FUNCTION zanto_pec.pesagem_marca_alteracao()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF ROW(NEW.*) IS DISTINCT FROM ROW(OLD.*) THEN
    NEW.usuario_alteracao := session_user;
    NEW.data_alteracao := CAST(pg_catalog.clock_timestamp() AS timestamp(0));
  END IF;
  RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER tg_pesagem_alteracao
  BEFORE UPDATE ON zanto_pec.pesagem
  FOR EACH ROW EXECUTE FUNCTION zanto_pec.pesagem_marca_alteracao();

-- 1 when the weight of that kind (of that item, for item weights) stands as typed by hand:
-- its last provenance row is a typed reading; 0 otherwise (taken from the scale or the weight
-- file, reversed, or without provenance).
CREATE OR REPLACE FUNCTION zanto_pec.peso_digitado(p_id_pesagem numeric, p_tipo_peso varchar,
                                                   p_id_pesagem_item numeric DEFAULT NULL)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT COALESCE((SELECT CASE WHEN o.operacao = 'LEITURA' AND o.origem = 'DIGITADO' THEN 1 ELSE 0 END
                     FROM zanto_pec.pesagem_origem_peso o
                    WHERE o.id_pesagem = CAST(p_id_pesagem AS integer)
                      AND o.tipo_peso = p_tipo_peso
                      AND o.id_pesagem_item IS NOT DISTINCT FROM CAST(p_id_pesagem_item AS integer)
                    ORDER BY o.id_origem_peso DESC
                    LIMIT 1), 0)
$$;
