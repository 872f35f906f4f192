#!/usr/bin/env bash
# Checks the module's installer (db/balancao-db) on a running cluster.
#   db/check-install.sh upgrade    a database made with the module's objects of the release
#                                  before versions were recorded (tests/fixtures/db), holding
#                                  weighings, provenance rows and access rights, is upgraded:
#                                  every row of every ERP table is still there unchanged, and
#                                  its module objects, grants and policies are those of a fresh
#                                  install; a second upgrade changes nothing.
#   db/check-install.sh installer  install is idempotent; each migration runs in a transaction
#                                  of its own and is recorded; a failing one leaves nothing;
#                                  two installers at once apply a migration once; a newer
#                                  database, a database without the ERP and a password on the
#                                  command line are refused.
# Connects as $PGUSER (a superuser) to $PGHOST/$PGPORT, like db/check.sh; needs the template
# $BALANCAO_TEST_TEMPLATE that scripts/testdb builds (a fresh install of the same sources).
set -euo pipefail

DB_DIR="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(dirname "$DB_DIR")"
INSTALLER="${BALANCAO_DB_INSTALLER:-$DB_DIR/balancao-db}"
FIXTURE="$ROOT/tests/fixtures/db/versao-anterior.sql"
TEMPLATE="${BALANCAO_TEST_TEMPLATE:-balancao_template}"
MODE="${1:-}"
WORK="$(mktemp -d)"
DBS=()

su_psql() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
new_db() { su_psql -d postgres -c "CREATE DATABASE $1" >/dev/null; DBS+=("$1"); }
cleanup() {
  local d
  for d in "${DBS[@]}"; do su_psql -d postgres -c "DROP DATABASE IF EXISTS $d WITH (FORCE)" >/dev/null 2>&1 || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
step() { printf '%s\n' "-- $*"; }
# Output of a command, whole, to grep in (grep -q on a pipe may end the writer early).
out() { "$@" 2>&1 || true; }
# The ERP's stand-in, as a plant's database has it before the module comes.
erp_only() { local f; for f in "$DB_DIR"/erp/*.sql; do su_psql -d "$1" -f "$f" >/dev/null; done; }
one() { su_psql -d "$1" -At -c "$2"; }

# Every row of every table of the ERP's schemas, over the columns it has now: a later
# migration may add columns, never change what was there.
snapshot_rows_sql() {
  su_psql -d "$1" -At <<'SQL'
SELECT format('SELECT %L, count(*), md5(COALESCE(string_agg(r, E''\n'' ORDER BY r), '''')) FROM (SELECT ROW(%s)::text AS r FROM %I.%I) t;',
              c.table_schema || '.' || c.table_name,
              string_agg(quote_ident(c.column_name), ', ' ORDER BY c.ordinal_position),
              c.table_schema, c.table_name)
  FROM information_schema.columns c
  JOIN information_schema.tables t USING (table_schema, table_name)
 WHERE t.table_type = 'BASE TABLE' AND c.table_schema LIKE 'zanto%' AND c.table_schema <> 'zanto_balancao'
 GROUP BY c.table_schema, c.table_name
 ORDER BY 1;
SQL
}

# What the module installs and what the roles may do: columns of the tables, routines and
# their bodies, triggers, policies, views, grants on tables, columns, sequences and routines.
objects_sql() {
  cat <<'SQL'
SELECT 'column', table_schema, table_name, column_name, data_type, COALESCE(column_default, '')
  FROM information_schema.columns WHERE table_schema LIKE 'zanto%' OR table_schema LIKE 'pkg%'
UNION ALL SELECT 'routine', n.nspname, p.proname, pg_get_function_identity_arguments(p.oid), md5(pg_get_functiondef(p.oid)), ''
  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE (n.nspname LIKE 'zanto%' OR n.nspname LIKE 'pkg%') AND n.nspname <> 'zanto_demo'
UNION ALL SELECT 'trigger', c.relnamespace::regnamespace::text, c.relname, t.tgname, md5(pg_get_triggerdef(t.oid)), ''
  FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE NOT t.tgisinternal
UNION ALL SELECT 'policy', schemaname, tablename, policyname, md5(COALESCE(qual, '') || COALESCE(with_check, '')), array_to_string(roles, ',')
  FROM pg_policies
UNION ALL SELECT 'rls', relnamespace::regnamespace::text, relname, relrowsecurity::text, relforcerowsecurity::text, ''
  FROM pg_class WHERE relrowsecurity
UNION ALL SELECT 'view', schemaname, viewname, md5(definition), '', '' FROM pg_views WHERE schemaname LIKE 'zanto%'
UNION ALL SELECT 'grant', table_schema, table_name, grantee, privilege_type, ''
  FROM information_schema.role_table_grants WHERE grantee IN ('zanto_user', 'zanto_admin', 'PUBLIC')
UNION ALL SELECT 'column grant', table_schema, table_name || '.' || column_name, grantee, privilege_type, ''
  FROM information_schema.column_privileges WHERE grantee IN ('zanto_user', 'zanto_admin', 'PUBLIC')
UNION ALL SELECT 'usage', object_schema, object_name, grantee, privilege_type, object_type
  FROM information_schema.usage_privileges WHERE grantee IN ('zanto_user', 'zanto_admin')
UNION ALL SELECT 'routine grant', n.nspname, p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')',
       COALESCE(a.grantee::regrole::text, 'PUBLIC'), a.privilege_type, ''
  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace, aclexplode(COALESCE(p.proacl, acldefault('f', p.proowner))) a
 WHERE (n.nspname LIKE 'zanto%' OR n.nspname LIKE 'pkg%') AND n.nspname <> 'zanto_demo'
   AND a.grantee IN (0, 'zanto_user'::regrole, 'zanto_admin'::regrole)
ORDER BY 1, 2, 3, 4, 5;
SQL
}

check_upgrade() {
  local db="zanto_upgrade_$$" ref="zanto_upgrade_ref_$$"
  step "restore the previous release's database ($(basename "$FIXTURE"))"
  new_db "$db"
  su_psql -d "$db" -f "$FIXTURE" >/dev/null 2>"$WORK/restore.err" || { cat "$WORK/restore.err"; fail "restoring the fixture"; }
  [ "$(one "$db" "SELECT count(*) > 0 FROM zanto_pec.pesagem")" = t ] || fail "the fixture holds no weighing"
  [ "$(one "$db" "SELECT count(*) > 0 FROM zanto_pec.pesagem_origem_peso")" = t ] || fail "the fixture holds no provenance row"
  [ "$(one "$db" "SELECT to_regclass('zanto_balancao.migracao') IS NULL")" = t ] || fail "the fixture already records versions"
  snapshot_rows_sql "$db" > "$WORK/rows.sql"
  su_psql -d "$db" -At -f "$WORK/rows.sql" > "$WORK/rows.before"

  step "upgrade"
  "$INSTALLER" -d "dbname=$db" status > "$WORK/status.before"
  grep -qx 'state: upgrade pending' "$WORK/status.before" || { cat "$WORK/status.before"; fail "status before the upgrade"; }
  "$INSTALLER" -d "dbname=$db" upgrade > "$WORK/upgrade.out" || fail "upgrade"
  su_psql -d "$db" -At -f "$WORK/rows.sql" > "$WORK/rows.after"
  diff "$WORK/rows.before" "$WORK/rows.after" || fail "rows of the ERP's tables changed in the upgrade"

  step "the upgraded database holds what a fresh install holds"
  new_db "$ref"
  su_psql -d postgres -c "DROP DATABASE $ref" -c "CREATE DATABASE $ref TEMPLATE $TEMPLATE" >/dev/null
  objects_sql > "$WORK/objects.sql"
  su_psql -d "$db" -At -f "$WORK/objects.sql" | grep -v "|zanto_demo|" > "$WORK/objects.upgraded"
  su_psql -d "$ref" -At -f "$WORK/objects.sql" > "$WORK/objects.fresh"
  diff "$WORK/objects.fresh" "$WORK/objects.upgraded" || fail "the upgraded database differs from a fresh install (< fresh, > upgraded)"
  [ "$(one "$db" "SELECT string_agg(nome, ',' ORDER BY numero) FROM zanto_balancao.migracao")" \
    = "$(one "$ref" "SELECT string_agg(nome, ',' ORDER BY numero) FROM zanto_balancao.migracao")" ] \
    || fail "the recorded migrations differ from a fresh install's"

  step "a second upgrade changes nothing"
  one "$db" "SELECT numero, aplicada_em FROM zanto_balancao.migracao ORDER BY numero" > "$WORK/migracao.before"
  out "$INSTALLER" -d "dbname=$db" upgrade | grep -q '(0 migration(s) applied)' || fail "a second upgrade applied migrations"
  one "$db" "SELECT numero, aplicada_em FROM zanto_balancao.migracao ORDER BY numero" | diff "$WORK/migracao.before" - \
    || fail "a second upgrade rewrote the record of migrations"
  su_psql -d "$db" -At -f "$WORK/rows.sql" | diff "$WORK/rows.before" - || fail "a second upgrade changed rows"
  out "$INSTALLER" -d "dbname=$db" status | grep -qx 'state: up to date' || fail "status after the upgrade"

  step "the operator's rights work on the upgraded database"
  su_psql -d "$db" -At <<'SQL' >/dev/null
DO $$
BEGIN
  IF has_table_privilege('zanto_user', 'zanto_pec.pesagem_origem_peso', 'INSERT, UPDATE, DELETE')
     OR NOT has_column_privilege('zanto_user', 'zanto_pec.pesagem_leitura_declarada', 'quadro', 'INSERT')
     OR NOT has_function_privilege('zanto_user', 'pkg_pesagem.peso_romaneio(numeric)', 'EXECUTE') THEN
    RAISE EXCEPTION 'zanto_user''s rights on the upgraded database are not the module''s';
  END IF;
END $$;
SQL
}

check_installer() {
  local db="zanto_install_$$" bare="zanto_install_bare_$$" race="zanto_install_race_$$" sqldir="$WORK/sql"

  step "a database without the ERP is refused and left untouched"
  new_db "$bare"
  if "$INSTALLER" -d "dbname=$bare" install 2>"$WORK/bare.err"; then fail "installed into a database without the ERP"; fi
  grep -q 'no ERP schema' "$WORK/bare.err" || { cat "$WORK/bare.err"; fail "the refusal does not say why"; }
  [ "$(one "$bare" "SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'zanto%'")" = 0 ] || fail "the refused install created schemas"

  step "a password on the command line is refused before connecting"
  local pw
  for pw in "dbname=$bare password=segredo" "postgresql://postgres:segredo@localhost/$bare" \
            "postgresql:///$bare?sslmode=disable&password=segredo"; do
    if "$INSTALLER" -d "$pw" status >/dev/null 2>"$WORK/pw.err"; then fail "a password on the command line was taken: $pw"; fi
    grep -q 'never given on the command line' "$WORK/pw.err" || { cat "$WORK/pw.err"; fail "password refusal"; }
  done

  step "install, install again"
  new_db "$db"
  erp_only "$db"
  out "$INSTALLER" -d "dbname=$db" status | grep -qx 'state: not installed' || fail "status of a database without the module"
  if "$INSTALLER" -d "dbname=$db" upgrade 2>/dev/null; then fail "upgrade of a database without the module"; fi
  "$INSTALLER" -d "dbname=$db" install >/dev/null
  one "$db" "SELECT numero, sha1, aplicada_em FROM zanto_balancao.migracao ORDER BY numero" > "$WORK/m1"
  [ -s "$WORK/m1" ] || fail "install recorded no migration"
  out "$INSTALLER" -d "dbname=$db" install | grep -q '(0 migration(s) applied)' || fail "a second install applied migrations"
  one "$db" "SELECT numero, sha1, aplicada_em FROM zanto_balancao.migracao ORDER BY numero" | diff "$WORK/m1" - \
    || fail "a second install rewrote the record"
  [ "$(one "$db" "SELECT versao_esquema = (SELECT max(numero) FROM zanto_balancao.migracao) FROM zanto_balancao.instalacao")" = t ] \
    || fail "the installed version is not the latest migration"

  step "each migration in its own transaction: a good one stays, a failing one leaves nothing"
  cp -r "$DB_DIR/module" "$sqldir"
  cat > "$sqldir/migrations/0800_boa.sql" <<'SQL'
ALTER TABLE zanto_pec.pesagem_origem_peso ADD COLUMN verificado integer;
SQL
  cat > "$sqldir/migrations/0900_quebra.sql" <<'SQL'
CREATE TABLE zanto_pec.meia_migracao (x integer);
UPDATE zanto_pec.pesagem SET observacao = 'reescrita';
SELECT 1 / 0;
SQL
  su_psql -d "$db" -c "INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (9101, 'X')" \
    -c "INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao) VALUES (9101, 'X')" \
    -c "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, data_criacao, codigo_empresa, observacao)
        VALUES (9101, 'ABC1234', 9101, current_date, 9101, 'original')" >/dev/null
  if "$INSTALLER" --sql "$sqldir" -d "dbname=$db" upgrade >"$WORK/q.out" 2>"$WORK/q.err"; then fail "a failing migration reported success"; fi
  grep -q 'migration 0900_quebra failed and was rolled back' "$WORK/q.err" || { cat "$WORK/q.err"; fail "the failure does not name the migration"; }
  [ "$(one "$db" "SELECT string_agg(numero::text, ',' ORDER BY numero) FROM zanto_balancao.migracao WHERE numero >= 800")" = 800 ] \
    || fail "recorded migrations after the failure"
  [ "$(one "$db" "SELECT to_regclass('zanto_pec.meia_migracao') IS NULL AND
                      (SELECT observacao FROM zanto_pec.pesagem WHERE id_pesagem = 9101) = 'original'
                      AND EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = 'pesagem_origem_peso' AND column_name = 'verificado')")" = t ] \
    || fail "the failing migration left something, or the good one did not stay"
  out "$INSTALLER" --sql "$sqldir" -d "dbname=$db" status | grep -qx 'pending: 0900_quebra' || fail "status does not list the failed migration as pending"

  step "a database newer than the installer is refused"
  rm "$sqldir/migrations/0900_quebra.sql"
  one "$db" "SELECT instalada_em FROM zanto_balancao.instalacao" > "$WORK/inst.before"
  local cmd
  for cmd in install upgrade; do
    if "$INSTALLER" -d "dbname=$db" $cmd 2>"$WORK/newer.err"; then fail "$cmd accepted a newer database"; fi
    grep -q 'newer than this installer' "$WORK/newer.err" || { cat "$WORK/newer.err"; fail "the refusal does not say why"; }
  done
  one "$db" "SELECT instalada_em FROM zanto_balancao.instalacao" | diff "$WORK/inst.before" - || fail "a refused install changed the database"
  out "$INSTALLER" -d "dbname=$db" status | grep -q '^state: newer than this installer' || fail "status of a newer database"

  step "two installers at once apply each migration once"
  new_db "$race"
  erp_only "$race"
  "$INSTALLER" --sql "$sqldir" -d "dbname=$race" install >"$WORK/r1" 2>&1 & local p1=$!
  "$INSTALLER" --sql "$sqldir" -d "dbname=$race" install >"$WORK/r2" 2>&1 & local p2=$!
  wait "$p1" || { cat "$WORK/r1"; fail "first concurrent install"; }
  wait "$p2" || { cat "$WORK/r2"; fail "second concurrent install"; }
  [ "$(cat "$WORK/r1" "$WORK/r2" | grep -c 'applied 0800_boa')" = 1 ] || { cat "$WORK/r1" "$WORK/r2"; fail "a migration ran twice"; }
}

case "$MODE" in
  upgrade) check_upgrade ;;
  installer) check_installer ;;
  *) echo "usage: $0 upgrade|installer" >&2; exit 2 ;;
esac
echo "db/check-install.sh $MODE: all checks passed"
