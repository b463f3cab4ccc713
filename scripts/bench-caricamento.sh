#!/usr/bin/env bash
# The order-loading benchmark on SQLite and on a throw-away PostgreSQL cluster; the arguments
# go to the program (for instance: --ordini 1000 --articoli 5000).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
[[ "$BUILD" = /* ]] || BUILD="$ROOT/$BUILD"
"$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# No driver log files in /tmp from the benchmark.
source "$ROOT/scripts/odbc-senza-log.sh"
odbc_senza_log "$BUILD/odbc"
exec pg_virtualenv -t bash -c '
  export ORV_TEST_PG="ODBC;Driver={PostgreSQL Unicode};Server=${PGHOST:-127.0.0.1};Port=${PGPORT};Database=${PGDATABASE:-postgres};UID=${PGUSER};PWD={${PGPASSWORD:-}}"
  exec "$0"/bench/bench_caricamento "$@"' "$BUILD" "$@"
