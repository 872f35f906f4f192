#!/usr/bin/env bash
# Checks the database of the module on a running cluster:
#   - db/erp and the module's installer (and db/demo with --demo) apply twice without error;
#   - the routines answer as the module relies on (as the superuser, on fixtures);
#   - a login role of zanto_user can work with tables, sequences and routines, cannot
#     change the permission tables, and sees only its own session's rows;
#   - with --demo: the demo's operador is refused every write the module does not make and
#     cannot change what the server derives (check/operador.sql), while the module's own writes
#     work; the supervisor releases weighings and items through the routines (check/supervisor.sql);
#     a login of company 2 only reaches nothing of company 1 (check/empresa2.sql). Each login
#     works as zanto_user, as the module's session does.
# Usage: eval "$(scripts/testdb start)"; db/check.sh [--demo]
# Connects as $PGUSER (default postgres, a superuser) to $PGHOST/$PGPORT. Creates and drops
# a scratch database and two login roles of its own.
set -euo pipefail

DB_DIR="$(cd "$(dirname "$0")" && pwd)"
DEMO="${1:-}"
SUPER="${PGUSER:-postgres}"
DB="zanto_check_$$"
ROLE_A="zanto_check_a_$$"
ROLE_B="zanto_check_b_$$"
ROLE_2="zanto_check_empresa2_$$"
PASS_A="$(head -c 18 /dev/urandom | base64 | tr -dc 'a-z0-9')"
PASS_B="$(head -c 18 /dev/urandom | base64 | tr -dc 'a-z0-9')"
PASS_2="$(head -c 18 /dev/urandom | base64 | tr -dc 'a-z0-9')"
WORK="$(mktemp -d)"

su_psql() { psql -X -q -v ON_ERROR_STOP=1 -U "$SUPER" "$@"; }
as_a() { PGPASSWORD="$PASS_A" psql -X -q -v ON_ERROR_STOP=1 -U "$ROLE_A" -d "$DB" "$@"; }
as_b() { PGPASSWORD="$PASS_B" psql -X -q -v ON_ERROR_STOP=1 -U "$ROLE_B" -d "$DB" "$@"; }

cleanup() {
  su_psql -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true
  su_psql -d postgres -c "DROP ROLE IF EXISTS $ROLE_A" -c "DROP ROLE IF EXISTS $ROLE_B" -c "DROP ROLE IF EXISTS $ROLE_2" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

step() { printf '%s\n' "-- $*"; }

step "apply everything twice into $DB"
su_psql -d postgres -c "CREATE DATABASE $DB" >/dev/null
for pass in 1 2; do
  for f in "$DB_DIR"/erp/*.sql; do
    su_psql -d "$DB" -f "$f" >/dev/null 2>"$WORK/apply.err" || { cat "$WORK/apply.err"; echo "FAILED: $f (pass $pass)"; exit 1; }
  done
  PGUSER="$SUPER" "$DB_DIR/balancao-db" -d "dbname=$DB" install >/dev/null 2>"$WORK/apply.err" \
    || { cat "$WORK/apply.err"; echo "FAILED: balancao-db install (pass $pass)"; exit 1; }
  if [ "$DEMO" = "--demo" ]; then
    for f in "$DB_DIR"/demo/*.sql; do
      su_psql -d "$DB" -f "$f" >/dev/null 2>"$WORK/apply.err" || { cat "$WORK/apply.err"; echo "FAILED: $f (pass $pass)"; exit 1; }
    done
  fi
done

step "routines (superuser, fixtures rolled back)"
su_psql -d "$DB" -f "$DB_DIR/check/routines.sql" >/dev/null

step "login roles of zanto_user"
su_psql -d "$DB" <<SQL >/dev/null
CREATE ROLE $ROLE_A LOGIN PASSWORD '$PASS_A' IN ROLE zanto_user;
CREATE ROLE $ROLE_B LOGIN PASSWORD '$PASS_B' IN ROLE zanto_user;
-- Fixture the roles work on (committed, dropped with the database).
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (9001, 'CHECK A'), (9002, 'CHECK B')
  ON CONFLICT DO NOTHING;
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento)
  VALUES (9001, 'CHECK', 1) ON CONFLICT DO NOTHING;
INSERT INTO zanto.permissao_tela (usuario, no_insert, no_update, no_delete)
  VALUES ('zanto_user', 1, 1, 0), ('$ROLE_A', 0, 0, 0);
INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('$ROLE_A', 9001);
INSERT INTO zanto_pcp.parametro_balanca (codigo_empresa, estacao) VALUES (9001, 'CHECK-ST');
INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca, padrao)
  SELECT id_parametro_balanca, 1 FROM zanto_pcp.parametro_balanca WHERE estacao = 'CHECK-ST';
SQL
as_a -v role_a="$ROLE_A" -f "$DB_DIR/check/role.sql" >/dev/null

step "permissions by role row (B has no row of its own)"
as_b <<'SQL'
DO $$
BEGIN
  IF pkg_zanto.get_no_insert() IS DISTINCT FROM 1 OR pkg_zanto.get_no_update() IS DISTINCT FROM 1
     OR pkg_zanto.get_no_delete() IS DISTINCT FROM 0 THEN
    RAISE EXCEPTION 'B: flags of the zanto_user row expected';
  END IF;
  IF zanto.permissao_empresa(9001) <> 0 THEN
    RAISE EXCEPTION 'B: no company row, still allowed';
  END IF;
END $$;
SQL

step "session isolation (two live sessions)"
KEY_A="$(as_a -At <<SQL
INSERT INTO zanto.zanto_session (name, n_value, c_value) VALUES ('*BDE*LANGUAGE', 1, '3');
INSERT INTO zanto_fis.inconsistencia_contabil_pendente (codigo_empresa, chave, descricao_erro)
  VALUES (9001, 'A-1', 'falha de A');
\! PGPASSWORD='$PASS_B' psql -X -q -At -U '$ROLE_B' -d '$DB' -c "CALL pkg_inconsistencia_contabil.grava_inconsistencia()" -c "SELECT 'B=' || (SELECT count(*) FROM zanto.zanto_session) || ',' || (SELECT count(*) FROM zanto_fis.inconsistencia_contabilizacao) || ',' || (SELECT count(*) FROM zanto_fis.inconsistencia_contabil_pendente)" > '$WORK/b.out' 2>&1
SELECT zanto.sessao_atual();
SQL
)"
grep -qx 'B=0,0,0' "$WORK/b.out" || { cat "$WORK/b.out"; echo "FAILED: a second session sees the first one's rows"; exit 1; }
[ "$(su_psql -d "$DB" -At -c "SELECT count(*) FROM zanto.zanto_session")" = 0 ] \
  || { echo "FAILED: a superuser's session sees another session's rows"; exit 1; }
[ "$(su_psql -d "$DB" -At -c "SELECT count(*) FROM zanto.zanto_session_dados WHERE sessao = '$KEY_A'")" = 1 ] \
  || { echo "FAILED: the first session's row was not stored under its key"; exit 1; }
if as_b -c "INSERT INTO zanto.zanto_session_dados (sessao, name) VALUES ('$KEY_A', 'x')" >/dev/null 2>&1; then
  echo "FAILED: a session wrote a row under another session's key"; exit 1
fi
if [ "$(as_b -At -c "UPDATE zanto.zanto_session SET c_value = 'x' RETURNING 1" | wc -l)" != 0 ]; then
  echo "FAILED: a session changed another session's row"; exit 1
fi
[ "$(as_a -At -c "SELECT count(*) FROM zanto.zanto_session")" = 0 ] \
  || { echo "FAILED: a new session of the same user sees the rows of its earlier session"; exit 1; }

if [ "$DEMO" = "--demo" ]; then
  step "demo logins"
  su_psql -d "$DB" -f "$DB_DIR/check/demo_super.sql" >/dev/null
  for u in operador supervisor administrador; do
    PGPASSWORD="$u" psql -X -q -v ON_ERROR_STOP=1 -U "$u" -d "$DB" -v usuario="$u" -f "$DB_DIR/check/demo_login.sql" >/dev/null
  done
  step "operador: direct writes refused"
  # Another company with a weighing, a loading list with an order, and a station with its
  # scale; the operator's screens may not delete (no_delete) for this run.
  su_psql -d "$DB" -c "INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (9003, 'OUTRA')" \
    -c "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa)
        VALUES (nextval('zanto_pec.sq_pesagem'), 'OUT 9003', 1, current_date, 9003)" \
    -c "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (90031, 9003)" \
    -c "INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, cliente)
        VALUES (900311, 90031, 9003, 'CLIENTE DA OUTRA')" \
    -c "INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, quantidade_peso_bruto) VALUES (900311, 1, 10)" \
    -c "INSERT INTO zanto_pcp.parametro_balanca (codigo_empresa, estacao) VALUES (9003, 'OUTRA-ST')" \
    -c "INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca, padrao, porta)
        SELECT id_parametro_balanca, 1, 'COM1' FROM zanto_pcp.parametro_balanca WHERE estacao = 'OUTRA-ST'" \
    -c "INSERT INTO zanto.permissao_tela (usuario, no_insert, no_update, no_delete) VALUES ('operador', 0, 0, 1)" \
    -c "UPDATE zanto_pec.categoria_pesagem_usuario SET permite_estornar_peso_balancao = 0
        WHERE usuario = 'operador' AND id_categoria_pesagem = 5" >/dev/null
  # Two more stations of company 1.
  for st in 2 3; do
    su_psql -d "$DB" -c "INSERT INTO zanto_pcp.parametro_balanca (codigo_empresa, estacao) VALUES (1, 'ESTACAO-$st')" \
      -c "INSERT INTO zanto_pcp.parametro_balanca_item (id_parametro_balanca, padrao, porta)
          SELECT id_parametro_balanca, 1, 'COM$st' FROM zanto_pcp.parametro_balanca WHERE estacao = 'ESTACAO-$st'" >/dev/null
  done
  balanca() {
    su_psql -d "$DB" -At -c "SELECT i.id_parametro_balanca_item FROM zanto_pcp.parametro_balanca_item i
      JOIN zanto_pcp.parametro_balanca p USING (id_parametro_balanca) WHERE p.estacao = '$1' AND p.codigo_empresa = $2"
  }
  # ESTACAO-2 is at work: the supervisor's session declared it and lives through the check.
  PGPASSWORD=supervisor psql -X -q -U supervisor -d "$DB" \
    -c "SELECT pkg_parametro_balanca_item.declarar_estacao('ESTACAO-2')" -c "SELECT pg_sleep(120)" >/dev/null 2>&1 &
  ESTACAO_2_PID=$!
  for _ in $(seq 100); do
    [ "$(su_psql -d "$DB" -At -c "SELECT count(*) FROM zanto_pcp.estacao_sessao WHERE estacao = 'ESTACAO-2'")" = 1 ] && break
    sleep 0.1
  done
  if ! PGPASSWORD=operador psql -X -q -v ON_ERROR_STOP=1 -U operador -d "$DB" -v outra_empresa=9003 \
       -v outra_balanca="$(balanca OUTRA-ST 9003)" -v balanca_demo="$(balanca DEMO-BALANCA 1)" \
       -v balanca_demo_2="$(balanca DEMO-BALANCA 2)" -v balanca_estacao_2="$(balanca ESTACAO-2 1)" \
       -v balanca_estacao_3="$(balanca ESTACAO-3 1)" \
       -f "$DB_DIR/check/operador.sql" >/dev/null 2>"$WORK/operador.err"; then
    kill "$ESTACAO_2_PID" 2>/dev/null || true
    cat "$WORK/operador.err"; echo "FAILED: check/operador.sql"; exit 1
  fi
  su_psql -d "$DB" -c "SELECT pg_terminate_backend(pid) FROM zanto_pcp.estacao_sessao WHERE estacao = 'ESTACAO-2'" >/dev/null
  wait "$ESTACAO_2_PID" 2>/dev/null || true
  su_psql -d "$DB" -c "DELETE FROM zanto.permissao_tela WHERE usuario = 'operador'" \
    -c "UPDATE zanto_pec.categoria_pesagem_usuario SET permite_estornar_peso_balancao = 1 WHERE usuario = 'operador'" >/dev/null
  sed -n 's/^.*NOTICE:  /   /p' "$WORK/operador.err"
  step "supervisor: release and mail settings through the routines"
  if ! PGPASSWORD=supervisor psql -X -q -v ON_ERROR_STOP=1 -U supervisor -d "$DB" -v outra_empresa=9003 \
       -v outra_pesagem="$(su_psql -d "$DB" -At -c "SELECT id_pesagem FROM zanto_pec.pesagem WHERE codigo_empresa = 9003")" \
       -f "$DB_DIR/check/supervisor.sql" >/dev/null 2>"$WORK/supervisor.err"; then
    cat "$WORK/supervisor.err"; echo "FAILED: check/supervisor.sql"; exit 1
  fi
  sed -n 's/^.*NOTICE:  /   /p' "$WORK/supervisor.err"
  step "a login of company 2 only: company 1 refused"
  su_psql -d "$DB" -c "CREATE ROLE $ROLE_2 LOGIN PASSWORD '$PASS_2' IN ROLE zanto_user" \
    -c "INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('$ROLE_2', 2)" >/dev/null
  if ! PGPASSWORD="$PASS_2" psql -X -q -v ON_ERROR_STOP=1 -U "$ROLE_2" -d "$DB" \
       -v balanca_1="$(balanca DEMO-BALANCA 1)" -v balanca_2="$(balanca DEMO-BALANCA 2)" \
       -f "$DB_DIR/check/empresa2.sql" >/dev/null 2>"$WORK/empresa2.err"; then
    cat "$WORK/empresa2.err"; echo "FAILED: check/empresa2.sql"; exit 1
  fi
  sed -n 's/^.*NOTICE:  /   /p' "$WORK/empresa2.err"
fi

echo "db/check.sh: all checks passed"
