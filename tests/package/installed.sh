#!/usr/bin/env bash
# The Debian packages, installed into a throwaway tree, run against the test cluster:
#   - apt can install both with every dependency from the archive (simulated);
#   - every library the program and the module link is found;
#   - the installed balancao-db installs the module into a database that holds only the
#     ERP's tables, and calls it up to date;
#   - the installed balancao, configured the PostgreSQL way (a service of a pg_service.conf,
#     the password from a password file, nothing on the command line but the service), loads
#     the installed module, opens the weighing list, and logs it to the user's log file.
# Usage: tests/package/installed.sh PACKAGES_FOLDER (scripts/package fills it); the PG*
# variables of scripts/testdb.
set -euo pipefail

PACKAGES="$1"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
shopt -s nullglob
HOST_DEB=("$PACKAGES"/balancao_*.deb)
DB_DEB=("$PACKAGES"/balancao-db_*.deb)
[ ${#HOST_DEB[@]} = 1 ] && [ ${#DB_DEB[@]} = 1 ] || { echo "FAILED: no packages in $PACKAGES (run scripts/package)"; exit 1; }
TREE="$(mktemp -d)"
DB="zanto_pacote_$$"
cleanup() {
  [ -n "${HOST_PID:-}" ] && kill "$HOST_PID" 2>/dev/null; wait 2>/dev/null
  psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$TREE"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
step() { printf '%s\n' "-- $*"; }

step "apt resolves every dependency of both packages"
apt-get -s -o Debug::NoLocking=1 install "$(readlink -f "${HOST_DEB[0]}")" "$(readlink -f "${DB_DEB[0]}")" >"$TREE/apt.log" 2>&1 \
  || { cat "$TREE/apt.log"; fail "apt cannot install the packages"; }

step "install into a throwaway tree"
mkdir -p "$TREE/root"
dpkg-deb -x "${HOST_DEB[0]}" "$TREE/root"
dpkg-deb -x "${DB_DEB[0]}" "$TREE/root"
USR="$TREE/root/usr"
MODULES=("$USR"/lib/*/balancao/libbalancao.so)
[ ${#MODULES[@]} = 1 ] || fail "the package does not install the module in one private folder"
MODULE="${MODULES[0]}"
for f in bin/balancao bin/balanca-sim bin/balancao-db share/applications/balancao.desktop \
         share/icons/hicolor/scalable/apps/balancao.svg share/man/man1/balancao.1.gz share/man/man1/balanca-sim.1.gz \
         share/man/man1/balancao-db.1.gz share/balancao-db/migrations/0001_origem_peso.sql; do
  [ -e "$USR/$f" ] || fail "the packages do not install /usr/$f"
done
[ ! -e "$USR/bin/libbalancao.so" ] || fail "the module lies beside the program"
for f in "$USR/bin/balancao" "$USR/bin/balanca-sim" "$MODULE"; do
  if ldd "$f" | grep -q 'not found'; then ldd "$f"; fail "$f links a library that is not found"; fi
done

step "the installed balancao-db installs the module into the ERP's database"
psql -X -q -d postgres -c "CREATE DATABASE $DB" >/dev/null
for f in "$ROOT"/db/erp/*.sql; do psql -X -q -v ON_ERROR_STOP=1 -d "$DB" -f "$f" >/dev/null; done
"$USR/bin/balancao-db" -d "dbname=$DB" install >"$TREE/install.log" || { cat "$TREE/install.log"; fail "balancao-db install"; }
"$USR/bin/balancao-db" -d "dbname=$DB" status >"$TREE/status.log"
grep -qx 'state: up to date' "$TREE/status.log" || { cat "$TREE/status.log"; fail "status after install"; }
grep -q "^installer: version $(cat "$USR/share/balancao-db/VERSION")," "$TREE/status.log" || { cat "$TREE/status.log"; fail "the installed release's version"; }
for f in "$ROOT"/db/demo/*.sql; do psql -X -q -v ON_ERROR_STOP=1 -d "$DB" -f "$f" >/dev/null; done

step "the installed balancao opens the list through a service and a password file"
cat > "$TREE/pg_service.conf" <<CONF
[balancao-teste]
host=$PGHOST
port=${PGPORT:-5432}
dbname=$DB
user=operador
CONF
printf '%s:%s:%s:%s:%s\n' '*' '*' "$DB" operador operador > "$TREE/pgpass"
chmod 600 "$TREE/pgpass"
(
  unset PGHOST PGPORT PGUSER PGDATABASE PGPASSWORD PGSERVICE
  export PGSERVICEFILE="$TREE/pg_service.conf" PGPASSFILE="$TREE/pgpass" XDG_STATE_HOME="$TREE/state"
  export QT_QPA_PLATFORM=offscreen BALANCAO_REPORT_SHOWN=1
  exec "$USR/bin/balancao" --service balancao-teste </dev/null >"$TREE/host.out" 2>"$TREE/host.err"
) &
HOST_PID=$!
for _ in $(seq 1 600); do
  grep -qx shown "$TREE/host.out" 2>/dev/null && break
  kill -0 "$HOST_PID" 2>/dev/null || break
  sleep 0.1
done
grep -qx shown "$TREE/host.out" || { cat "$TREE/host.err"; fail "the installed host did not show the list"; }
kill "$HOST_PID"; wait "$HOST_PID" 2>/dev/null || true; HOST_PID=""
LOG="$TREE/state/balancao/balancao.log"
[ -f "$LOG" ] || fail "no log file at $LOG"
grep -qF "balancao.host: module $MODULE loaded" "$LOG" || { cat "$LOG"; fail "the log does not name the installed module"; }
grep -q "balancao.host: connected to database $DB on .* as operador" "$LOG" || { cat "$LOG"; fail "the log does not say where the service led"; }
[ "$(stat -c %a "$LOG")" = 600 ] || fail "the log file can be read by others"

echo "tests/package/installed.sh: all checks passed"
