#!/usr/bin/env bash
# Builds what the demo needs (the program, the stand-in menu server, the database maker and the
# demo builder; not the tests) and runs the program on the demo company (embedded SQLite
# database).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" orvordini menuserver creadb interrotti
exec "$ROOT/demo/run-demo.sh" "$BUILD" "$@"
