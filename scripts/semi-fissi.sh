#!/usr/bin/env bash
# Picks the fixed seeds of the random scenarios (kSemiFissi in
# tests/recovery/scenari_casuali_test.cpp): runs seeds 1 to N (the first argument, else
# ORV_SCENARI, else 1000) on SQLite, in ORV_TEST_JOBS ranges at once (2 unless set), reads what
# each seed that passes reached (the line "seme N, Sqlite, dimensioni raggiunte: ..." it prints),
# and picks greedily, the seed that adds most first, a few that together reach everything any
# seed reached. It prints, one a line and tab-separated:
#   seme<TAB>N<TAB>what it reaches, "; "-separated       every seed that passed
#   scelto<TAB>N<TAB>what it adds                          the seeds picked, in the order picked
#   fallito<TAB>N                                          every seed that failed
#   solo-falliti<TAB>what only failing seeds reached       (to reach once they are mended)
#   kSemiFissi<TAB>{...}                                   the picked seeds, sorted, for the source
# The build is ORV_BUILD_DIR (build unless set).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
N="${1:-${ORV_SCENARI:-1000}}"
JOBS="${ORV_TEST_JOBS:-2}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
per=$(((N + JOBS - 1) / JOBS))
for ((j = 0; j < JOBS; j++)); do
  da=$((1 + j * per))
  quanti=$((N - da + 1 < per ? N - da + 1 : per))
  ((quanti > 0)) || continue
  QT_QPA_PLATFORM=offscreen ORV_SCENARI=$quanti ORV_SCENARI_DA=$da \
    "$BUILD/tests/recovery/recovery_tests" --gtest_filter='*ScenariCasuali.EveryStep*/Sqlite' >"$OUT/$j.txt" 2>"$OUT/$j.err" &
done
# A range with a failing seed ends with a failure: what it printed is read all the same.
wait || true
cat "$OUT"/*.txt | awk '
  # Splits the list at its ", " but inside parentheses: a label such as "reso salvato sotto il
  # reso e lasciato aperto (ordine, riga)" is one label.
  function dividi(testo, d,    k, p, i, c, parte) {
    k = 0; p = 0; parte = ""
    for (i = 1; i <= length(testo); ++i) {
      c = substr(testo, i, 1)
      if (c == "(") p++
      else if (c == ")" && p > 0) p--
      if (p == 0 && substr(testo, i, 2) == ", ") { d[++k] = parte; parte = ""; ++i; continue }
      parte = parte c
    }
    if (parte != "") d[++k] = parte
    return k
  }
  /^seme [0-9]+, Sqlite, dimensioni raggiunte: / {
    n = $2 + 0; sub(/^[^:]*: /, ""); passato[n] = 1; tutte[n] = $0
    delete d; k = dividi($0, d); for (i = 1; i <= k; ++i) { ha[n, d[i]] = 1; etichetta[d[i]] = 1 }
    next
  }
  /^seme [0-9]+ \(ORV_SCENARIO_SEED=/ { f = $2 + 0; fallito[f] = 1; next }
  /^dimensioni raggiunte: / && f {
    sub(/^dimensioni raggiunte: /, ""); delete d; k = dividi($0, d)
    for (i = 1; i <= k; ++i) daFalliti[d[i]] = 1
    f = 0
  }
  END {
    for (n in passato) semi[++ns] = n + 0
    # Sorted, so that ties go to the lowest seed.
    for (i = 1; i <= ns; ++i) for (j = i + 1; j <= ns; ++j) if (semi[j] < semi[i]) { t = semi[i]; semi[i] = semi[j]; semi[j] = t }
    for (i = 1; i <= ns; ++i) printf "seme\t%d\t%s\n", semi[i], tutte[semi[i]]
    for (n in fallito) printf "fallito\t%d\n", n
    manca = 0; for (e in etichetta) manca++
    while (manca > 0) {
      meglio = 0; quanto = 0
      for (i = 1; i <= ns; ++i) {
        c = 0; for (e in etichetta) if (!preso[e] && ha[semi[i], e]) c++
        if (c > quanto) { quanto = c; meglio = semi[i] }
      }
      if (!meglio) break
      nuove = ""
      for (e in etichetta) if (!preso[e] && ha[meglio, e]) { preso[e] = 1; manca--; nuove = nuove (nuove == "" ? "" : "; ") e }
      scelti[++nsc] = meglio
      printf "scelto\t%d\t%s\n", meglio, nuove
    }
    solo = ""; for (e in daFalliti) if (!etichetta[e]) solo = solo (solo == "" ? "" : "; ") e
    printf "solo-falliti\t%s\n", solo
    for (i = 1; i <= nsc; ++i) for (j = i + 1; j <= nsc; ++j) if (scelti[j] < scelti[i]) { t = scelti[i]; scelti[i] = scelti[j]; scelti[j] = t }
    s = ""; for (i = 1; i <= nsc; ++i) s = s (i > 1 ? ", " : "") scelti[i]
    printf "kSemiFissi\t{%s}\n", s
  }'
