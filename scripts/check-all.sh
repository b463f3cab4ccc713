#!/usr/bin/env bash
# The checks run before a change lands, longer than CI can afford: the whole suite with every
# crash point of every interruptible operation on both engines (ORV_INTERRUZIONI_TUTTE: the
# everyday suite, CI's, tries a sample of each operation's writes, spread over them: see
# tests/support/interruzioni.h); then the suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh, a build of its own, whose
# test sources are compiled one by one: a source that leans on the includes of the others built
# with it in one object does not build there).
# Between the two, the random scenarios run over many more seeds than the suite's fixed ones:
# ORV_SCENARI seeds (1000 unless set) on SQLite and ORV_SCENARI_PG (200 unless set) on PostgreSQL,
# from ORV_SCENARI_DA (1 unless set). Then the
# two users released together on shared hand picks, ORV_PROVE_INSIEME tries (40 unless set) on
# each engine instead of the suite's three.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# A crash test on the server at every point takes up to a quarter of an hour on a busy
# two-processor machine.
ORV_INTERRUZIONI_TUTTE=1 "$ROOT/scripts/test.sh" --timeout 1800
QT_QPA_PLATFORM=offscreen ORV_SCENARI="${ORV_SCENARI:-1000}" \
  "$ROOT/scripts/ctest-in-env.sh" "${ORV_BUILD_DIR:-$ROOT/build}" -R 'ScenariCasuali.*Sqlite' --timeout 14400
QT_QPA_PLATFORM=offscreen ORV_SCENARI="${ORV_SCENARI_PG:-200}" pg_virtualenv -t dbus-run-session -- \
  "$ROOT/scripts/ctest-in-env.sh" "${ORV_BUILD_DIR:-$ROOT/build}" -R 'ScenariCasuali.*Postgres' --timeout 14400
QT_QPA_PLATFORM=offscreen ORV_PROVE_INSIEME="${ORV_PROVE_INSIEME:-40}" pg_virtualenv -t dbus-run-session -- \
  "$ROOT/scripts/ctest-in-env.sh" "${ORV_BUILD_DIR:-$ROOT/build}" -R 'AtOnceEndAsTakingTurns' --timeout 3600
exec "$ROOT/scripts/sanitize.sh"
