#!/usr/bin/env bash
# Runs CTest with the environment the contract tests expect (called by test.sh).
set -euo pipefail
BUILD="$1"; shift
QUI="$(cd "$(dirname "$0")" && pwd)"
if [[ -n "${PGPORT:-}" ]]; then
  # An ODBC connect string for the throw-away cluster; the password travels only in the environment.
  # PGHOST is what the cluster was started with: "localhost", or a socket folder, which the
  # driver hands to libpq as it is.
  export ORV_TEST_PG="ODBC;Driver={PostgreSQL Unicode};Server=${PGHOST:-127.0.0.1};Port=${PGPORT};Database=${PGDATABASE:-postgres};UID=${PGUSER};PWD={${PGPASSWORD:-}}"
  # No driver log files in /tmp from the tests' processes.
  source "$(dirname "$0")/odbc-senza-log.sh"
  odbc_senza_log "$BUILD/odbc"
fi
JOBS="${ORV_TEST_JOBS:-$("$(dirname "$0")/cpus.sh")}"
cd "$BUILD"
# A new build folder has no record of how long each test takes, and CTest would start the longest
# ones in the order they are listed, one of them last: it starts with the recorded times of a
# whole run instead (scripts/ctest-tempi.txt, the Testing/Temporary/CTestCostData.txt a run
# leaves, measured on two processors of a busy machine: copy it there again when the longest
# tests change), so that the longest go first. Its own runs replace them.
if [[ ! -f Testing/Temporary/CTestCostData.txt && -f "$QUI/ctest-tempi.txt" ]]; then
  mkdir -p Testing/Temporary
  cp "$QUI/ctest-tempi.txt" Testing/Temporary/CTestCostData.txt
fi
# A test's own limit; the crash tests on the server are the longest (a minute or two on a busy
# two-processor machine), and the seeded check on the server, sharing one cluster with a job per
# processor on a busy machine, has taken over ten minutes: twenty is its limit.
ctest --output-on-failure --timeout 1200 -j "$JOBS" "$@"
