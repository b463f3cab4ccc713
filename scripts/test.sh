#!/usr/bin/env bash
# The whole test suite on a fresh machine: installs what is missing, builds, then runs CTest
# inside a private D-Bus session and beside a throw-away PostgreSQL cluster on loopback. At the
# end it prints how long the build and the tests took and the 20 slowest tests (CI must end
# within the hour on two processors), and ends with CTest's status.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
inizio=$SECONDS
"$ROOT/scripts/build.sh"
costruito=$SECONDS
export QT_QPA_PLATFORM=offscreen
# The cluster lives only as long as the command, in a temporary folder of its own (so that two
# runs on one machine never meet); its settings reach the tests as PG* variables.
stato=0
pg_virtualenv -t \
  dbus-run-session -- "$ROOT/scripts/ctest-in-env.sh" "$BUILD" "$@" || stato=$?
provato=$SECONDS
"$ROOT/scripts/tempi-test.sh" "$BUILD" $((costruito - inizio)) $((provato - costruito)) || true
exit "$stato"
