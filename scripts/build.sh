#!/usr/bin/env bash
# Configures and builds into build/ (or $ORV_BUILD_DIR) with Ninja: every target, or only the
# targets named (and what they need).
#
#   scripts/build.sh [TARGET...]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${ORV_BUILD_TYPE:-RelWithDebInfo}" \
    -DORV_DEBUG_INFO="${ORV_DEBUG_INFO:-ON}" -DORV_BUILD_BENCH="${ORV_BUILD_BENCH:-ON}" \
    -DORV_UNITY_TESTS_BATCH="${ORV_UNITY_TESTS_BATCH:-8}"
fi
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$BUILD" --parallel "${ORV_JOBS:-$("$ROOT/scripts/cpus.sh")}" "${targets[@]}"
