#!/usr/bin/env bash
# The sources of a test program are compiled a batch at a time into one object, so what one
# source declares at its file level (its anonymous namespace included) is seen by the sources
# after it in the batch: a helper named like another source's becomes an overload that a later
# call with convertible arguments may silently take, and a using-directive reaches the rest of
# the batch. Which sources share a batch changes as sources are added, so the rule holds for a
# whole folder: no name is defined at file level by two of its sources, and no using-directive
# stands at file level (a source's own named namespace may hold one). Read with universal-ctags;
# without it the test is skipped.
#
#   tests/scripts/nomi_sorgenti_prova.sh [TESTS_DIR]
set -euo pipefail
TESTS="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "universal-ctags is not installed: nothing checked"
  exit 77
fi
trovati=""
while IFS= read -r dir; do
  mapfile -t sorgenti < <(find "$dir" -maxdepth 1 -name '*.cpp' | sort)
  ((${#sorgenti[@]} > 0)) || continue
  # One tag a line: name, file, line, kind, and the enclosing scope when there is one. File level
  # is no scope or a source's anonymous namespace; names in capitals are the test framework's
  # macros read as functions.
  trovati+="$(ctags -u --languages=C++ --kinds-C++=fcsugtvAU --extras=-{anonymous} --fields=sK \
      --excmd=number -o - "${sorgenti[@]}" 2>/dev/null |
    awk -F'\t' '
      { nome = $1; file = $2; tipo = $4; scope = (NF >= 5) ? $5 : ""
        if (scope != "" && scope !~ /^namespace:__anon[0-9a-f]+$/) next
        if (tipo == "using") { print file ":" substr($3, 1, index($3, ";") - 1) ": using namespace " nome " at file level"; next }
        if (nome ~ /^__anon/ || nome ~ /^[A-Z0-9_]+$/) next
        if (!((nome, file) in visto)) { visto[nome, file] = 1; n[nome]++; dove[nome] = dove[nome] " " file }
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
