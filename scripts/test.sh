#!/usr/bin/env bash
# The whole test suite on a fresh machine: installs what is missing, builds, then runs CTest
# inside a private D-Bus session and beside a throw-away PostgreSQL cluster on loopback.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# The cluster lives only as long as the command; its settings reach the tests as PG* variables.
# It is kept in a temporary folder (-t) on a port found free, so that two runs on one machine
# never meet.
if [[ -z "${PGPORT:-}" ]]; then
  for _ in $(seq 1 50); do
    PGPORT=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$PGPORT") 2>/dev/null || break
  done
  export PGPORT
fi
exec pg_virtualenv -t \
  dbus-run-session -- "$ROOT/scripts/ctest-in-env.sh" "$BUILD" "$@"
