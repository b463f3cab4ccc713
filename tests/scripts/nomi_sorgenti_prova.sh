#!/usr/bin/env bash
# The sources of a test program are compiled a batch at a time into one object, so what one
# source declares at its file level (its anonymous namespace included) is seen by the sources
# after it in the batch: a helper named like another source's becomes an overload that a later
# call with convertible arguments may silently take, and a using-directive reaches the rest of
# the batch. Which sources share a batch changes as sources are added, so the rule holds for a
# whole folder: no name is defined at file level by two of its sources, and no using-directive
# stands at file level (a source's own named namespace may hold one). A named namespace that two
# sources open is one namespace in the batch, so a name defined in it by both is the same clash.
# Names in capitals count as any other; only the test framework's test macros, which the reader
# takes for functions, are passed over. Read with universal-ctags: without it nothing can be
# checked, which fails in CI (CI=true) and is skipped, saying so, elsewhere.
#
#   tests/scripts/nomi_sorgenti_prova.sh [TESTS_DIR]
set -euo pipefail
TESTS="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  if [[ "${CI:-}" == "true" ]]; then
    echo "NomiPerSorgente FAILED: universal-ctags is not installed, so no test source was checked (CI must install it)"
    exit 1
  fi
  echo "NomiPerSorgente SKIPPED: universal-ctags is not installed, so no test source was checked (scripts/setup.sh installs it)"
  exit 77
fi
trovati=""
while IFS= read -r dir; do
  mapfile -t sorgenti < <(find "$dir" -maxdepth 1 -name '*.cpp' | sort)
  ((${#sorgenti[@]} > 0)) || continue
  # One tag a line: name, file, line, kind, and the enclosing scope when there is one. File level
  # is no scope, a source's anonymous namespace or a named namespace (anonymous ones inside it
  # left out of its name, as a batch joins them too); what a class or function holds is not.
  trovati+="$(ctags -u --languages=C++ --kinds-C++=fcsugtvAU --extras=-{anonymous} --fields=sK \
      --excmd=number -o - "${sorgenti[@]}" 2>/dev/null |
    awk -F'\t' '
      { nome = $1; file = $2; tipo = $4; scope = (NF >= 5) ? $5 : ""
        if (scope != "" && scope !~ /^namespace:/) next
        ns = substr(scope, 11)
        gsub(/__anon[0-9a-f]+(::)?/, "", ns); sub(/::$/, "", ns)
        if (tipo == "using") {
          if (ns == "") print file ":" substr($3, 1, index($3, ";") - 1) ": using namespace " nome " at file level"
          next
        }
        if (nome ~ /^__anon/) next
        if (tipo == "function" && nome ~ /^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)$/) next
        chiave = (ns == "") ? nome : ns "::" nome
        if (!((chiave, file) in visto)) { visto[chiave, file] = 1; n[chiave]++; dove[chiave] = dove[chiave] " " file }
      }
      END { for (x in n) if (n[x] > 1) print x " defined at file level by" dove[x] }')"
  [[ -n "$trovati" && "${trovati: -1}" != $'\n' ]] && trovati+=$'\n'
done < <(find "$TESTS" -type d | sort)
if [[ -n "$trovati" ]]; then
  printf '%s' "$trovati"
  echo "Give each source's helpers a namespace of its own (named after the source) or names of their own."
  exit 1
fi
echo "No name defined at file level by two sources of one folder; no using-directive at file level."
