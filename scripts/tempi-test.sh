#!/usr/bin/env bash
# How long a run took: the build's and the tests' time (seconds, given by scripts/test.sh), and
# the 20 slowest tests of the last CTest run in the build folder (from its log,
# Testing/Temporary/LastTest.log).
#
#   scripts/tempi-test.sh BUILD_DIR [BUILD_SECONDS TEST_SECONDS]
set -euo pipefail
BUILD="$1"
minuti() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo
echo "==== Times"
(($# >= 2)) && echo "Build: $(minuti "$2")"
(($# >= 3)) && echo "Tests: $(minuti "$3")"
LOG="$BUILD/Testing/Temporary/LastTest.log"
[[ -f "$LOG" ]] || exit 0
# Each test's block names it ("N/M Test: name") and ends with "Test time = S sec".
tempi=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { nome = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", nome); next }
  /^Test time = / && nome != "" { printf "%10.2f s  %s\n", $4, nome; nome = "" }
' "$LOG" | sort -rn)
[[ -n "$tempi" ]] || exit 0
awk '{ s += $1; n++ } END { printf "%d tests, %.0f s one after another; the 20 slowest:\n", n, s }' <<<"$tempi"
head -20 <<<"$tempi"
