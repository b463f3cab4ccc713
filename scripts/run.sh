#!/usr/bin/env bash
# Builds the program and runs it on the demo company (embedded SQLite database).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
if [[ -x "$ROOT/demo/run-demo.sh" ]]; then
  exec "$ROOT/demo/run-demo.sh" "$BUILD" "$@"
fi
exec "$BUILD/src/app/orvordini" "$@"
