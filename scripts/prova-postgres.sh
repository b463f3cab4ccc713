#!/usr/bin/env bash
# Follows the README's "A company on a PostgreSQL server" step by step on a throw-away server:
# a login role and an empty database for the company, an ODBC data source, the password in a
# password file (never on a command line or in an ini file), the company's tables and the demo
# company's codes made with creadb, the common database the same way, and then the program
# started by the stand-in menu server on that data source, ended by the menu's "fine".
#
#   pg_virtualenv scripts/prova-postgres.sh [BUILD_DIR]
#
# pg_virtualenv starts the server and gives its administrator in PGHOST, PGPORT, PGUSER and
# PGPASSWORD; nothing is written outside a temporary folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -z "${PGPORT:-}" ]]; then
  echo "Run it under pg_virtualenv (a throw-away PostgreSQL server)." >&2
  exit 2
fi
# What it runs, built when missing or older than the sources.
ORV_BUILD_DIR="${1:-${ORV_BUILD_DIR:-$ROOT/build}}" "$ROOT/scripts/build.sh" orvordini menuserver creadb >/dev/null
BUILD="$(cd "${1:-${ORV_BUILD_DIR:-$ROOT/build}}" && pwd)"
LAVORO="$(mktemp -d)"
trap 'rm -rf "$LAVORO"' EXIT

# 1. On the server, as its administrator: the company's role and its two empty databases.
PASSWORD="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
psql -q -v ON_ERROR_STOP=1 -d postgres \
  -c "CREATE ROLE orv_ditta01 LOGIN PASSWORD '$PASSWORD'" \
  -c "CREATE DATABASE ditta01 OWNER orv_ditta01" \
  -c "CREATE DATABASE comune01 OWNER orv_ditta01"
for d in ditta01 comune01; do
  psql -q -v ON_ERROR_STOP=1 -d "$d" -c "CREATE EXTENSION IF NOT EXISTS citext"
done

# 2. On the workstation: the data sources (a user's own odbc.ini) and the password file.
export ODBCINI="$LAVORO/odbc.ini" PGPASSFILE="$LAVORO/pgpass"
for d in ditta01 comune01; do
  cat >> "$ODBCINI" <<EOT
[$d]
Driver = PostgreSQL Unicode
Servername = ${PGHOST:-localhost}
Port = $PGPORT
Database = $d
Username = orv_ditta01
EOT
done
printf '*:%s:*:orv_ditta01:%s\n' "$PGPORT" "$PASSWORD" > "$PGPASSFILE"
chmod 600 "$PGPASSFILE"
# The rest runs as a workstation does: without the administrator's login.
unset PGUSER PGPASSWORD PGDATABASE

# 3. The company's tables (with the demo company's codes) and the common database's.
echo "ODBC;DSN=ditta01" | "$BUILD/tools/creadb/creadb" --dati "$ROOT/demo/ditta01.sql" -
echo "ODBC;DSN=comune01" | "$BUILD/tools/creadb/creadb" --comune -
echo "Tables of the company: $(psql -h "${PGHOST:-localhost}" -p "$PGPORT" -U orv_ditta01 -d ditta01 -At \
  -c "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'")"

# 4. The ini files and the menu's settings: the demo's, with the company and common databases
#    on the data sources.
DEMO="$LAVORO/demo"
mkdir -p "$DEMO/carica"
for f in OrvanoInst.ini orvano.ini ditta01.ini menu.ini; do
  sed -e "s|@DEMO@|$DEMO|g" -e "s|@BUILD@|$BUILD|g" -e "s|@FINESTRA@|frmricalcord|g" \
    "$ROOT/demo/$f.in" > "$DEMO/$f"
done
sed -i -e 's|^NomeDBAzie=.*|NomeDBAzie=ODBC;DSN=ditta01|' "$DEMO/menu.ini"
# (no drive before a connect text: DriveDB of [Menu] empty)
sed -i -e 's|^NomeDB=comune.db$|NomeDB=ODBC;DSN=comune01|' -e '/^NomeDB=ODBC;DSN=comune01$/{n;s|^DriveDB=.*|DriveDB=|}' \
  "$DEMO/orvano.ini"
grep -A1 '^NomeDB=' "$DEMO/orvano.ini"
export ORVANO_INST_INI="$DEMO/OrvanoInst.ini"

# 5. The program on the server: it must start (the recompute window opens), then end on "fine".
export QT_QPA_PLATFORM=offscreen
dbus-run-session -- bash -c '
  set -uo pipefail
  "$0/tools/menuserver/menuserver" --ini "$1/menu.ini" --launch --quit-when-done > "$1/menu.log" 2>&1 &
  server=$!
  aspetta() {  # up to 20 seconds for a line of the menu server log
    for _ in $(seq 1 100); do
      grep -q "$1" "$2/menu.log" 2>/dev/null && return 0
      sleep 0.2
    done
    return 1
  }
  esito=0
  if aspetta "AddSeg" "$1"; then
    "$0/tools/menuserver/menuserver" --send fine --timeout 30
    aspetta "Programma terminato (0)" "$1" || esito=1
  else
    echo "The program did not get to its first window (a message is waiting for an answer?)" >&2
    esito=1
  fi
  kill $server 2>/dev/null
  wait $server 2>/dev/null
  cat "$1/menu.log"
  exit $esito
' "$BUILD" "$DEMO"
echo "The company on the PostgreSQL server started and ended as it should."
