#!/usr/bin/env bash
# The check of names defined by two test sources (nomi_sorgenti_prova.sh) on folders made for
# it: it finds a clash in capitals, in a named namespace two sources share (an anonymous one
# inside it included) and at file level, passes a folder whose sources keep to namespaces of
# their own, and without universal-ctags fails in CI and is skipped, saying so, elsewhere.
#
#   tests/scripts/nomi_sorgenti_controllo_prova.sh
set -euo pipefail
CONTROLLO="$(cd "$(dirname "$0")" && pwd)/nomi_sorgenti_prova.sh"
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  if [[ "${CI:-}" == "true" ]]; then
    echo "NomiPerSorgenteControllo FAILED: universal-ctags is not installed (CI must install it)"
    exit 1
  fi
  echo "NomiPerSorgenteControllo SKIPPED: universal-ctags is not installed"
  exit 77
fi
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
errori=0
fallito() { echo "FAIL: $*"; errori=1; }

# sorgente DIR NAME TEXT
sorgente() { mkdir -p "$1"; printf '%s\n' "$3" >"$1/$2"; }

# A folder of two sources that clash on `atteso`, and one whose sources do not.
prova_doppio() {
  local nome="$1" atteso="$2" a="$3" b="$4"
  local dir="$TMP/$nome"
  sorgente "$dir/sub" a_test.cpp "$a"
  sorgente "$dir/sub" b_test.cpp "$b"
  local out rc=0
  out="$("$CONTROLLO" "$dir" 2>&1)" || rc=$?
  if [[ $rc -ne 1 ]]; then
    fallito "$nome: exit $rc, expected 1: $out"
  elif ! grep -qF "$atteso defined at file level by $dir/sub/a_test.cpp $dir/sub/b_test.cpp" <<<"$out"; then
    fallito "$nome: \"$atteso\" not named: $out"
  fi
}

prova_doppio "capitals" "MAX_RIGHE" \
  'namespace { const int MAX_RIGHE = 3; }' \
  'const int MAX_RIGHE = 4;'
prova_doppio "capital struct" "RIGA" \
  'namespace { struct RIGA { int n; }; }' \
  'namespace { struct RIGA { double q; }; }'
prova_doppio "shared named namespace" "comune::Apri" \
  'namespace comune { void Apri(int n) { (void)n; } }' \
  'namespace comune { void Apri(double q) { (void)q; } }'
prova_doppio "anonymous inside a shared named namespace" "comune::kRighe" \
  'namespace comune { namespace { const int kRighe = 2; } }' \
  'namespace comune { const int kRighe = 5; }'
prova_doppio "file level" "apri" \
  'namespace { void apri(int n) { (void)n; } }' \
  'static void apri(double q) { (void)q; }'

# Namespaces of their own, a member named alike, the test macros and a using-directive inside
# a source's own namespace: nothing to say.
pulito="$TMP/pulito/sub"
sorgente "$pulito" a_test.cpp 'namespace a_test { using namespace std; const int MAX_RIGHE = 3; void Apri(int) {} }
TEST(Uno, Due) {}
struct A { int RIGA; };'
sorgente "$pulito" b_test.cpp 'namespace b_test { const int MAX_RIGHE = 4; void Apri(double) {} }
TEST(Uno, Tre) {}
struct B { int RIGA; };'
rc=0
out="$("$CONTROLLO" "$TMP/pulito" 2>&1)" || rc=$?
[[ $rc -eq 0 ]] || fallito "clean folder: exit $rc: $out"

# A using-directive at file level, in the anonymous namespace too.
sorgente "$TMP/using/sub" a_test.cpp 'namespace { using namespace std; }'
rc=0
out="$("$CONTROLLO" "$TMP/using" 2>&1)" || rc=$?
[[ $rc -eq 1 ]] && grep -qF "using namespace std at file level" <<<"$out" || fallito "using-directive: exit $rc: $out"

# Without universal-ctags: a clear line, failing in CI, skipped elsewhere.
mkdir -p "$TMP/bin"
printf '#!/bin/sh\necho "Exuberant Ctags 5.8"\n' >"$TMP/bin/ctags"
chmod +x "$TMP/bin/ctags"
for ci in true ""; do
  rc=0
  out="$(PATH="$TMP/bin:$PATH" CI="$ci" "$CONTROLLO" "$TMP/pulito" 2>&1)" || rc=$?
  atteso=77 parola=SKIPPED
  [[ "$ci" == true ]] && atteso=1 parola=FAILED
  [[ $rc -eq $atteso ]] || fallito "without universal-ctags, CI=$ci: exit $rc, expected $atteso: $out"
  grep -q "NomiPerSorgente $parola: universal-ctags is not installed" <<<"$out" ||
    fallito "without universal-ctags, CI=$ci: no clear line: $out"
done

if [[ $errori -ne 0 ]]; then
  exit 1
fi
echo "The check finds every clash it is made for."
