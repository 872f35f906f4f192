# Shared by the scripts: package installation and the PostgreSQL helpers.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"

# The Debian packages the build, the tests and the demo need.
BALANCAO_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-serialport-dev libqt6sql6-psql qt6-translations-l10n libgl-dev
  libxlsxwriter-dev libzip-dev libcurl4-openssl-dev libpq-dev libqpdf-dev
  libgtest-dev libbenchmark-dev
  postgresql-15 postgresql-client-15
  fonts-liberation2 fonts-noto-core fonts-symbola poppler-utils qpdf
  python3 python3-xlrd python3-openpyxl python3-aiosmtpd libreoffice-calc-nogui
  xvfb xauth openbox cups-client ccache
  dpkg-dev lintian
)

# The compiler cache is shared by every checkout of the project on this machine.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

# The build tree of the tests (RelWithDebInfo, tests and benchmarks), which scripts/package
# also packages: configured and brought up to date.
build_test_tree() {
  local build="$1"
  cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C "$build" -j"$(nproc)"
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever is missing (apt-get update once, then one install).
ensure_packages() {
  local missing=()
  for p in "${BALANCAO_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
}

# Runs a command as the owner of a cluster: postgres when we are root (initdb refuses root).
as_cluster_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd /tmp && /usr/sbin/runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# Creates (when missing) and starts a cluster in folder $1 with its socket inside it.
# Unix socket only: nothing listens on TCP, so clusters never collide on a port.
cluster_start() {
  local dir="$1"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_cluster_owner "$PG_BIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=trust >/dev/null
    # The superuser logs in without a password over the socket; every other role needs its
    # scram password, so a second login can really be verified.
    as_cluster_owner sh -c "printf '%s\n' 'local all postgres trust' 'local all all scram-sha-256' > '$dir/data/pg_hba.conf'"
    as_cluster_owner sh -c "cat >> '$dir/data/postgresql.conf' <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
password_encryption = 'scram-sha-256'
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 256MB
max_connections = 200
CONF"
  fi
  if ! as_cluster_owner "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    # The server must not inherit a lock descriptor of the calling script.
    as_cluster_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null 9>&-
  fi
}

cluster_stop() {
  local dir="$1"
  [ -f "$dir/data/PG_VERSION" ] || return 0
  as_cluster_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}

# psql as the superuser on cluster folder $1, database $2, further arguments as given.
cluster_psql() {
  local dir="$1" db="$2"; shift 2
  psql -X -q -v ON_ERROR_STOP=1 -h "$dir" -p 5432 -U postgres -d "$db" "$@"
}

# Builds database $2 the way a plant's is built: the ERP's stand-in tables (db/erp), then the
# module's objects through its installer (db/balancao-db install), and with --demo the demo
# data on top.
apply_schema() {
  local dir="$1" db="$2" demo="${3:-}"
  local f
  for f in "$ROOT"/db/erp/*.sql; do
    cluster_psql "$dir" "$db" -f "$f" >/dev/null
  done
  PGHOST="$dir" PGPORT=5432 PGUSER=postgres "$ROOT/db/balancao-db" -d "dbname=$db" install >/dev/null
  if [ "$demo" = "--demo" ]; then
    for f in "$ROOT"/db/demo/*.sql; do
      cluster_psql "$dir" "$db" -f "$f" >/dev/null
    done
  fi
}

# A fingerprint of the database sources, so templates are rebuilt only when they change.
schema_fingerprint() {
  cat "$ROOT"/db/erp/*.sql "$ROOT"/db/module/*/*.sql "$ROOT"/db/balancao-db "$ROOT"/db/demo/*.sql 2>/dev/null \
    | sha1sum | cut -d' ' -f1
}
