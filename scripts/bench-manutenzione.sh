#!/usr/bin/env bash
# The order maintenance benchmark on SQLite and on a throw-away PostgreSQL cluster; the
# arguments go to the program (the goal's size: --ordini 100000 --articoli 50000).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# No driver log files in /tmp from the benchmark.
source "$ROOT/scripts/odbc-senza-log.sh"
odbc_senza_log "$BUILD/odbc"
exec pg_virtualenv -t bash -c '
  export ORV_TEST_PG="ODBC;Driver={PostgreSQL Unicode};Server=${PGHOST:-127.0.0.1};Port=${PGPORT};Database=${PGDATABASE:-postgres};UID=${PGUSER};PWD={${PGPASSWORD:-}}"
  exec "$0"/bench/bench_ricalcolo "$@"' "$BUILD" "$@"
