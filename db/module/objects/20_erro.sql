-- The message the error dialog shows for the text of a server error.
--
-- The text comes as the client library reports it: a severity prefix ("ERROR:  "), maybe
-- the SQLSTATE after it, the primary message, DETAIL/HINT/CONTEXT lines, and perhaps the
-- SQLSTATE in parentheses and the driver's own words. Violated constraints become a plain
-- Portuguese sentence (a message registered for the constraint in zanto.mensagem_restricao
-- wins); any other server error keeps its primary message without the prefixes (so the
-- texts of RAISE EXCEPTION reach the user as written); a text that is no server error at
-- all is returned unchanged.
SET client_min_messages = warning;  -- re-runs skip existing objects quietly
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_erro text)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  m          text[];
  v_primaria text;
  v_detalhe  text;
  v_estado   text;
  v_servidor boolean;
  v_custom   text;
  v_lista    text;
BEGIN
  IF p_erro IS NULL OR pg_catalog.btrim(p_erro) = '' THEN
    RETURN p_erro;
  END IF;

  -- Primary message: after the last severity prefix, up to the first field line.
  m := pg_catalog.regexp_match(p_erro,
         '(?:^|\n)[ \t]*(?:ERROR|ERRO|FATAL|PANIC):[ \t]+(?:[0-9A-Z]{5}:[ \t]+)?(.*)$');
  v_servidor := m IS NOT NULL;
  v_primaria := COALESCE(m[1], p_erro);
  -- Strip what follows the primary message: field lines, the SQLSTATE, the driver's text.
  v_primaria := pg_catalog.regexp_replace(v_primaria,
         '\n[ \t]*(DETAIL|DETALHE|HINT|DICA|CONTEXT|CONTEXTO|QUERY|LINE [0-9]+|LOCATION|STATEMENT|WHERE)\s*:.*$',
         '');
  v_primaria := pg_catalog.regexp_replace(v_primaria, '\n\s*\([0-9A-Z]{5}\)(\s*QPSQL:.*)?\s*$', '');
  v_primaria := pg_catalog.regexp_replace(v_primaria, '\s*QPSQL:.*$', '');
  v_primaria := pg_catalog.btrim(v_primaria, E' \t\r\n');

  m := pg_catalog.regexp_match(p_erro, '(?:^|\n)[ \t]*(?:DETAIL|DETALHE):[ \t]+([^\n]*)');
  v_detalhe := m[1];
  m := pg_catalog.regexp_match(p_erro, '(?:^|\n)\s*\(([0-9A-Z]{5})\)');
  v_estado := m[1];

  -- Unique violation.
  m := pg_catalog.regexp_match(v_primaria, 'duplicate key value violates unique constraint "([^"]+)"');
  IF m IS NOT NULL OR v_estado = '23505' THEN
    SELECT r.mensagem INTO v_custom FROM zanto.mensagem_restricao r WHERE r.nome_restricao = m[1];
    IF v_custom IS NOT NULL THEN RETURN v_custom; END IF;
    m := pg_catalog.regexp_match(COALESCE(v_detalhe, ''), 'Key \((.*)\)=\((.*)\) already exists');
    IF m IS NOT NULL THEN
      RETURN 'Registro duplicado: já existe um registro com ' || m[1] || ' = ' || m[2] || '.';
    END IF;
    RETURN 'Registro duplicado: já existe um registro com estes dados.';
  END IF;

  -- Foreign key violated by a delete or update of the referenced row.
  m := pg_catalog.regexp_match(v_primaria,
         'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"');
  IF m IS NOT NULL THEN
    SELECT r.mensagem INTO v_custom FROM zanto.mensagem_restricao r WHERE r.nome_restricao = m[2];
    RETURN COALESCE(v_custom,
      'Operação não permitida: o registro está sendo usado em ' || m[3] || ' e não pode ser excluído ou alterado.');
  END IF;

  -- Foreign key violated by an insert or update of the referencing row.
  m := pg_catalog.regexp_match(v_primaria,
         'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"');
  IF m IS NOT NULL OR v_estado = '23503' THEN
    SELECT r.mensagem INTO v_custom FROM zanto.mensagem_restricao r WHERE r.nome_restricao = m[2];
    IF v_custom IS NOT NULL THEN RETURN v_custom; END IF;
    m := pg_catalog.regexp_match(COALESCE(v_detalhe, ''),
           'Key \((.*)\)=\((.*)\) is not present in table "([^"]+)"');
    IF m IS NOT NULL THEN
      RETURN 'O valor informado em ' || m[1] || ' (' || m[2] || ') não está cadastrado em ' || m[3] || '.';
    END IF;
    RETURN 'Operação não permitida: o registro depende de um cadastro que não existe ou está em uso.';
  END IF;

  -- Not-null violation.
  m := pg_catalog.regexp_match(v_primaria, 'null value in column "([^"]+)"(?: of relation "([^"]+)")? violates not-null constraint');
  IF m IS NOT NULL THEN
    RETURN 'É obrigatório informar o campo ' || m[1] || '.';
  ELSIF v_estado = '23502' THEN
    RETURN 'É obrigatório informar todos os campos obrigatórios.';
  END IF;

  -- Check violation.
  m := pg_catalog.regexp_match(v_primaria, 'new row for relation "([^"]+)" violates check constraint "([^"]+)"');
  IF m IS NOT NULL OR v_estado = '23514' THEN
    SELECT r.mensagem INTO v_custom FROM zanto.mensagem_restricao r WHERE r.nome_restricao = m[2];
    IF v_custom IS NOT NULL THEN RETURN v_custom; END IF;
    IF m IS NOT NULL THEN
      RETURN 'Valor inválido: a regra ' || m[2] || ' de ' || m[1] || ' não foi atendida.';
    END IF;
    RETURN 'Valor inválido: uma regra de validação dos dados não foi atendida.';
  END IF;

  -- Other data errors users can cause by typing.
  m := pg_catalog.regexp_match(v_primaria, 'value too long for type character varying\(([0-9]+)\)');
  IF m IS NOT NULL THEN
    RETURN 'O texto informado é maior que o permitido (' || m[1] || ' caracteres).';
  ELSIF v_estado = '22001' THEN
    RETURN 'O texto informado é maior que o permitido.';
  END IF;
  IF v_primaria ~ 'numeric field overflow' OR v_estado = '22003' THEN
    RETURN 'O número informado é maior que o permitido.';
  END IF;
  m := pg_catalog.regexp_match(v_primaria, 'invalid input syntax for type [a-z ]+: "(.*)"');
  IF m IS NOT NULL THEN
    RETURN 'Valor inválido: "' || m[1] || '".';
  END IF;
  m := pg_catalog.regexp_match(v_primaria, 'date/time field value out of range: "(.*)"');
  IF m IS NOT NULL THEN
    RETURN 'Data inválida: "' || m[1] || '".';
  END IF;

  -- Rights, locks, connection.
  IF v_primaria ~ 'violates row-level security policy' THEN
    RETURN 'Usuário sem permissão para gravar este registro.';
  END IF;
  m := pg_catalog.regexp_match(v_primaria, 'permission denied for [a-z ]+ (.+)$');
  -- (a refusal the module's routines word themselves keeps its words)
  IF m IS NOT NULL OR (v_estado = '42501' AND v_primaria ~ '^(permission denied|must be owner)') THEN
    RETURN 'Usuário sem permissão para esta operação'
           || COALESCE(' (' || m[1] || ')', '') || '.';
  END IF;
  IF v_primaria ~ 'deadlock detected' OR v_estado = '40P01' THEN
    RETURN 'A operação foi bloqueada por outra estação de trabalho. Tente novamente.';
  END IF;
  IF v_primaria ~ '(could not obtain lock|lock timeout)' OR v_estado = '55P03' THEN
    RETURN 'O registro está em uso por outra estação. Tente novamente em instantes.';
  END IF;
  IF v_primaria ~ 'statement timeout' OR v_estado = '57014' THEN
    RETURN 'A operação demorou demais e foi cancelada.';
  END IF;
  -- (the module's own message of a lost connection is already whole and stays as it is)
  IF p_erro !~ '^A conexão com o banco de dados foi perdida' AND p_erro ~* '(server closed the connection|no connection to the server|terminating connection|could not connect to server|connection to server .* failed)' THEN
    RETURN 'A conexão com o banco de dados foi perdida.';
  END IF;

  IF v_servidor THEN
    RETURN v_primaria;
  END IF;
  RETURN p_erro;
END
$$;
