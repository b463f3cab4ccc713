#!/usr/bin/env bash
# demo/run-demo.sh started with no build folder named on its command line, where ORV_BUILD_DIR
# names one outside the checkout: the demo must take that build folder, write its files into
# the build folder's demo/ and nothing into the checkout. The script runs from a copy of the
# checkout's demo/ (so that nothing of the real checkout can be touched), on a stand-in build
# folder whose creadb stops the demo once the ini files are written. The automatic lookup the
# environment asks for goes into the demo folder's menu.ini.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
SRC="$TMP/sorgenti" FAKE="$TMP/costruzione"
mkdir -p "$SRC" "$FAKE/tools/creadb"
cp -r "$ROOT/demo" "$SRC/demo"
printf '#!/usr/bin/env bash\nexit 1\n' >"$FAKE/tools/creadb/creadb"
chmod +x "$FAKE/tools/creadb/creadb"
prima="$(cd "$SRC" && find . | sort)"
unset ORV_DEMO_DIR
( cd "$TMP" && ORV_BUILD_DIR="$FAKE" ORV_DEMO_IN_BUS=1 "$SRC/demo/run-demo.sh" ) >"$TMP/log" 2>&1 || true
esito=0
if [[ ! -f "$FAKE/demo/menu.ini" ]]; then
  echo "no menu.ini in the build folder's demo/: $(cat "$TMP/log")" >&2
  esito=1
elif ! grep -q "^Programma=$FAKE/src/app/orvordini$" "$FAKE/demo/menu.ini"; then
  echo "the demo's menu.ini does not launch the program of the build folder named:" >&2
  cat "$FAKE/demo/menu.ini" >&2
  esito=1
elif grep -q "DecodHelpAbil" "$FAKE/demo/menu.ini"; then
  echo "the demo stored an automatic lookup nobody asked for" >&2
  esito=1
fi
# The automatic lookup asked for through the environment: stored among the demo user's personal
# settings of the menu.ini in the demo folder, the checkout left as it was.
( cd "$TMP" && ORV_BUILD_DIR="$FAKE" ORV_DEMO_IN_BUS=1 ORV_DEMO_DECODHELPABIL=C "$SRC/demo/run-demo.sh" ) >"$TMP/log" 2>&1 || true
if ! awk '/^\[/ { sezione = $0 } sezione == "[Personal.demo]" && $0 == "Tutti.DecodHelpAbil=C" { trovata = 1 }
          END { exit !trovata }' "$FAKE/demo/menu.ini"; then
  echo "ORV_DEMO_DECODHELPABIL=C is not the demo user's setting:" >&2
  cat "$FAKE/demo/menu.ini" >&2
  esito=1
fi
dopo="$(cd "$SRC" && find . | sort)"
if [[ "$prima" != "$dopo" ]]; then
  echo "the demo wrote into the checkout:" >&2
  diff <(echo "$prima") <(echo "$dopo") >&2 || true
  esito=1
fi
exit "$esito"
