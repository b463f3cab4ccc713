#!/usr/bin/env bash
# The database benchmark: each measurement in a process of its own, the implementations taken
# in turn, every case repeated; prints the median time and peak memory of each beside its
# baseline, and the ratio against the goal. PostgreSQL runs on a throw-away cluster that the
# script starts (pg_virtualenv) and drops at the end.
#
#   bench/run.sh [sqlite|pg|all]        (default all; build first with scripts/build.sh)
#
# Environment: ORV_BUILD_DIR (build), BENCH_LETTURA rows read (1000000), BENCH_SCRITTURA rows
# inserted (100000), BENCH_MODIFICA rows edited by key and in place (100000), BENCH_VOLTE runs of each
# measurement (5).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
[[ "$BUILD" = /* ]] || BUILD="$ROOT/$BUILD"
BIN="$BUILD/bench/bench_db"
MOTORI="${1:-all}"
LETTURA="${BENCH_LETTURA:-1000000}"
SCRITTURA="${BENCH_SCRITTURA:-100000}"
MODIFICA="${BENCH_MODIFICA:-100000}"
VOLTE="${BENCH_VOLTE:-5}"
[[ -x "$BIN" ]] || { echo "manca $BIN: compilare prima (scripts/build.sh)" >&2; exit 1; }

if [[ "$MOTORI" != sqlite && -z "${PGPORT:-}" ]]; then
  # A private cluster for the run only, its settings handed over as PG* variables.
  exec pg_virtualenv -t "$0" "$@"
fi
if [[ -n "${PGPORT:-}" ]]; then
  export ORV_BENCH_PG="ODBC;Driver={PostgreSQL Unicode};Server=${PGHOST:-127.0.0.1};Port=${PGPORT};Database=${PGDATABASE:-postgres};UID=${PGUSER};PWD={${PGPASSWORD:-}}"
fi

CARTELLA="$(mktemp -d)"
trap 'rm -rf "$CARTELLA"' EXIT

mediana() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# caso motore dove righe obiettivo(ratio) impl-base impl... : runs, then one line per impl.
misura() {
  local motore="$1" caso="$2" dove="$3" righe="$4" obiettivo="$5" base="$6"; shift 6
  local impls=("$base" "$@") i volta
  declare -A tempi=() picchi=() cpu=()
  for ((volta = 1; volta <= VOLTE; volta++)); do
    for i in "${impls[@]}"; do
      read -r t picco _ _ c < <("$BIN" misura "$motore" "$caso" "$i" "$dove" "$righe")
      tempi[$i]+="$t "
      picchi[$i]+="$picco "
      cpu[$i]+="$c "
    done
  done
  local tb cb; tb=$(tr ' ' '\n' <<<"${tempi[$base]}" | grep . | mediana)
  cb=$(tr ' ' '\n' <<<"${cpu[$base]}" | grep . | mediana)
  for i in "${impls[@]}"; do
    local t p c; t=$(tr ' ' '\n' <<<"${tempi[$i]}" | grep . | mediana)
    p=$(tr ' ' '\n' <<<"${picchi[$i]}" | grep . | mediana)
    c=$(tr ' ' '\n' <<<"${cpu[$i]}" | grep . | mediana)
    local rapporto; rapporto=$(awk -v a="$t" -v b="$tb" 'BEGIN {printf "%.2f", a / b}')
    local rapportoCpu; rapportoCpu=$(awk -v a="$c" -v b="$cb" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    local nota=""
    if [[ "$i" == dbrs && "$obiettivo" != - ]]; then
      nota=$(awk -v r="$rapporto" -v o="$obiettivo" 'BEGIN {print (r <= o ? "obiettivo <= " o ": raggiunto" : "obiettivo <= " o ": MANCATO")}')
    fi
    printf '%-7s %-12s %-6s %9s righe  %8.3f s  picco %6.0f MB  x%-5s  cpu %7.3f s x%-5s %s\n' "$motore" "$caso" "$i" \
      "$righe" "$t" "$(awk -v k="$p" 'BEGIN {print k / 1024}')" "$rapporto" "$c" "$rapportoCpu" "$nota"
  done
}

echo "Mediane di $VOLTE misure, ciascuna in un processo a sé; rapporto rispetto alla prima riga di ogni caso."
echo "cpu: tempo di processore del processo che misura (su PostgreSQL senza quello del server)."
if [[ "$MOTORI" != pg ]]; then
  "$BIN" riempi sqlite "$CARTELLA/lettura.db" "$LETTURA"
  misura sqlite lettura "$CARTELLA/lettura.db" "$LETTURA" 1.5 capi dbrs
  misura sqlite inserimento "$CARTELLA" "$SCRITTURA" 2 capi dbrs
  misura sqlite modifica "$CARTELLA" "$MODIFICA" 2 capi dbrs
  misura sqlite sulposto "$CARTELLA" "$MODIFICA" 2 capi dbrs
fi
if [[ "$MOTORI" != sqlite ]]; then
  "$BIN" riempi pg bench_r "$LETTURA"
  misura pg lettura bench_r "$LETTURA" 1.5 odbc libpq dbrs
  misura pg inserimento bench_w "$SCRITTURA" 1.3 libpq copy dbrs
  misura pg modifica bench_w "$MODIFICA" - libpq dbrs
  misura pg sulposto bench_w "$MODIFICA" - libpq dbrs
fi
