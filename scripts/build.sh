#!/usr/bin/env bash
# Configures and builds into build/ (or $ORV_BUILD_DIR) with Ninja.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${ORV_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$BUILD" --parallel "${ORV_JOBS:-$("$ROOT/scripts/cpus.sh")}"
