#!/usr/bin/env bash
# scripts/odbc-senza-log.sh as the suite's scripts use it: a registration with a driver's log or
# the driver manager's trace on is read from a private copy without them, which the driver
# manager reads as the original otherwise (its own tool, odbcinst, is the judge); one that asks
# for no log is read where it is, and an earlier copy goes; sourced again under the copy, nothing
# changes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
command -v odbcinst >/dev/null || { echo "odbcinst is not installed: nothing checked"; exit 77; }
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
# shellcheck source=../../scripts/odbc-senza-log.sh
source "$ROOT/scripts/odbc-senza-log.sh"
errori=0
atteso() { # WHAT EXPECTED FOUND
  if [[ "$2" != "$3" ]]; then echo "$1: expected [$2], found [$3]"; errori=$((errori + 1)); fi
}
mkdir "$T/sistema"
printf '[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=1\n\n[ODBC]\nTrace=Yes\nTraceFile=/tmp/t.log\n' \
  >"$T/sistema/altro.ini"
printf '[ditta]\nDriver=PostgreSQL Unicode\nPassword=segreta\n' >"$T/sistema/odbc.ini"
(
  export ODBCSYSINI="$T/sistema" ODBCINSTINI=altro.ini
  prima_d="$(odbcinst -q -d)"; prima_s="$(odbcinst -q -s -n ditta)"
  prima_f="$(odbcinst -j | sed -n 's/^FILE DATA SOURCES\.*: *//p')"
  odbc_senza_log "$T/copia"
  atteso "ODBCSYSINI" "$T/copia" "$ODBCSYSINI"
  atteso "ODBCINSTINI" "" "${ODBCINSTINI:-}"
  atteso "folder mode" "700" "$(stat -c %a "$T/copia")"
  atteso "copy mode" "600" "$(stat -c %a "$T/copia/odbcinst.ini")"
  atteso "data sources linked" "$T/sistema/odbc.ini" "$(readlink "$T/copia/odbc.ini")"
  atteso "drivers" "$prima_d" "$(odbcinst -q -d)"
  atteso "data source" "$prima_s" "$(odbcinst -q -s -n ditta)"
  atteso "file data sources" "$prima_f" "$(odbcinst -j | sed -n 's/^FILE DATA SOURCES\.*: *//p')"
  atteso "driver's logs" "Debug=0 CommLog=0" \
    "$(odbcinst -q -d -n 'PostgreSQL Unicode' | grep -E '^(Debug|CommLog)=' | tr '\n' ' ' | sed 's/ $//')"
  atteso "trace" "Trace=No" "$(odbcinst -q -d -n ODBC | grep -E '^Trace=')"
  # Sourced again by a script started under the copy: the copy stays as it is.
  odbc_senza_log "$T/copia"
  atteso "again ODBCSYSINI" "$T/copia" "$ODBCSYSINI"
  atteso "again drivers" "$prima_d" "$(odbcinst -q -d)"
  exit "$errori"
) || errori=$((errori + 1))
# The logs off: no copy, the environment as it was, and the earlier copy gone.
printf '[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=0\n' >"$T/sistema/odbcinst.ini"
(
  export ODBCSYSINI="$T/sistema"
  unset ODBCINSTINI
  odbc_senza_log "$T/copia"
  atteso "no copy: ODBCSYSINI" "$T/sistema" "$ODBCSYSINI"
  atteso "no copy: folder" "" "$(ls -A "$T/copia")"
  exit "$errori"
) || errori=$((errori + 1))
((errori == 0)) && echo "ok"
exit "$errori"
