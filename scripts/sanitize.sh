#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $ORV_ASAN_BUILD_DIR), run as scripts/test.sh runs it: inside a private D-Bus
# session, beside a throw-away PostgreSQL cluster. Any use after free, buffer overflow or
# undefined behaviour stops the test that meets it (the real program, launched by the stand-in
# menu in the end-to-end tests, is built the same way). Extra arguments go to CTest.
#
# Each test source is compiled on its own (-DORV_UNITY_TESTS=OFF), not eight to an object as
# elsewhere: a source that uses what only another source of its batch includes fails here.
#
# The crash tests try every write of each operation on SQLite here (ORV_INTERRUZIONI_TUTTE=sqlite
# unless set otherwise), and the everyday sample on the server.
#
# Leaks are not looked for unless asked (ASAN_OPTIONS=detect_leaks=1): the window system's and
# the ODBC driver's libraries keep memory to the end of the process on purpose.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_ASAN_BUILD_DIR:-$ROOT/build-asan}"
"$ROOT/scripts/setup.sh"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" -DORV_UNITY_TESTS=OFF
elif ! grep -qx 'ORV_UNITY_TESTS:BOOL=OFF' "$BUILD/CMakeCache.txt"; then
  # A folder configured before its tests were built one by one.
  cmake -S "$ROOT" -B "$BUILD" -DORV_UNITY_TESTS=OFF
fi
cmake --build "$BUILD" --parallel "${ORV_JOBS:-$("$ROOT/scripts/cpus.sh")}"
export QT_QPA_PLATFORM=offscreen
export ORV_INTERRUZIONI_TUTTE="${ORV_INTERRUZIONI_TUTTE-sqlite}"
# Every report stops its process and goes to a file of its own (named by process id), printed at
# the end: a child process whose output its test keeps to itself (the program launched by the
# stand-in menu, the processes of the crash and lock tests) still shows its report, and any
# report fails the run even when the test that met it passed.
LOGS="$BUILD/sanitizer-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:check_initialization_order=1}:log_path=$LOGS/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}:log_path=$LOGS/ubsan"
stato=0
pg_virtualenv -t \
  dbus-run-session -- "$ROOT/scripts/ctest-in-env.sh" "$BUILD" "$@" || stato=$?
shopt -s nullglob
rapporti=("$LOGS"/*)
if ((${#rapporti[@]})); then
  for f in "${rapporti[@]}"; do
    echo "==== $f"
    cat "$f"
  done
  echo "Sanitizer reports: ${#rapporti[@]} (in $LOGS)" >&2
  ((stato)) || stato=1
fi
exit "$stato"
