#!/usr/bin/env bash
# Starts the demo company: renders the demo's ini files into a writable folder, creates the
# company and common databases there from schema/ (once; the company's codes, customers,
# articles and price lists from demo/ditta01.sql), puts the sample order files of
# demo/carica into its load folder, leaves in it interrupted work for the three recovery windows
# (tools/interrotti: the program's engines stopped at a write), and has the stand-in menu server
# launch the program with its command line. A private session bus is started when none is
# there.
#
#   demo/run-demo.sh [BUILD_DIR]
#
# Environment: ORV_BUILD_DIR the build folder when none is given (default build/ of the
# checkout); ORV_DEMO_DIR the folder for the rendered files and databases (default
# BUILD_DIR/demo); ORV_DEMO_FINESTRA the first window (default frmCaricOrd, the order load);
# ORV_DEMO_DECODHELPABIL the user's personal setting "Tutti"/"DecodHelpAbil" (the automatic
# lookup: C, D, a number; unset, the setting is not stored). Nothing is written into the checkout.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-${ORV_BUILD_DIR:-$ROOT/build}}" && pwd)"
# A build older than the sources would run an old program (or tools that lack the options used
# below) and the demo would not start or end as described: bring it up to date first.
if [[ -f "$BUILD/build.ninja" && -z "${ORV_DEMO_IN_BUS:-}" ]]; then
  cmake --build "$BUILD" --target orvordini menuserver creadb interrotti >/dev/null
fi
[[ $# -gt 0 ]] && shift

# A bus address left in the environment by a demo that has ended (the command the demo prints for
# a second terminal sets one) names a bus that is gone, or going: the demo would not reach it.
if [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" && -z "${ORV_DEMO_IN_BUS:-}" ]] &&
   ! dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
       /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1; then
  echo "The session bus $DBUS_SESSION_BUS_ADDRESS does not answer: the demo starts a bus of its own." >&2
  unset DBUS_SESSION_BUS_ADDRESS
fi
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && -z "${ORV_DEMO_IN_BUS:-}" ]]; then
  export ORV_DEMO_IN_BUS=1
  exec dbus-run-session -- "$0" "$BUILD" "$@"
fi

DEMO="${ORV_DEMO_DIR:-$BUILD/demo}"
FINESTRA="${ORV_DEMO_FINESTRA:-frmCaricOrd}"
mkdir -p "$DEMO"
for f in OrvanoInst.ini orvano.ini ditta01.ini menu.ini; do
  sed -e "s|@DEMO@|$DEMO|g" -e "s|@BUILD@|$BUILD|g" -e "s|@FINESTRA@|$FINESTRA|g" \
    "$ROOT/demo/$f.in" > "$DEMO/$f"
done
# Unset or empty: the setting is not stored (no automatic lookup).
if [[ -n "${ORV_DEMO_DECODHELPABIL:-}" ]]; then
  sed -i "/^\[Personal\.demo\]/a Tutti.DecodHelpAbil=$ORV_DEMO_DECODHELPABIL" "$DEMO/menu.ini"
fi
[[ -f "$DEMO/comune.db" ]] || "$BUILD/tools/creadb/creadb" --comune "$DEMO/comune.db"
if [[ ! -f "$DEMO/ditta01.db" ]]; then
  "$BUILD/tools/creadb/creadb" --dati "$ROOT/demo/ditta01.sql" "$DEMO/ditta01.db"
  # A new company gets the sample order files to load (loaded ones are renamed ".old").
  mkdir -p "$DEMO/carica"
  cp "$ROOT"/demo/carica/*.ord "$DEMO/carica/"
  # Interrupted work for the recovery windows: the first sample file loaded, then a sales-order,
  # a quote and a purchase-order fulfilment run and the load of the second file, each stopped
  # at a write. A company without it is not the demo: it goes, to be made again next time.
  if ! "$BUILD/tools/interrotti/interrotti" "$DEMO/menu.ini" "$DEMO/carica" "$DEMO/comune.db"; then
    rm -rf "$DEMO/ditta01.db" "$DEMO/ditta01.db-wal" "$DEMO/ditta01.db-shm" "$DEMO/carica"
    exit 1
  fi
fi

export ORVANO_INST_INI="$DEMO/OrvanoInst.ini"
# The menu's commands reach the demo over this bus only: say where it is and how to end it.
cat >&2 <<EOT
Session bus of the demo: $DBUS_SESSION_BUS_ADDRESS
Send the menu's commands from another terminal with, for example:
  DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS' $BUILD/tools/menuserver/menuserver --send passaa --param frmCaricOrd
The demo company comes with interrupted work; its recovery windows (README, "Recovery of
interrupted work") open with:
  ... --send passaa --param frmUnLockOrdVen   a sales-order fulfilment run and an order load
  ... --send passaa --param frmUnLockPrev     a quote fulfilment run
  ... --send passaa --param frmUnLockOrdAcq   a purchase-order fulfilment run
("..." as above). End the demo with the command "fine" (or by closing its last window).
EOT
exec "$BUILD/tools/menuserver/menuserver" --ini "$DEMO/menu.ini" --launch --quit-when-done "$@"
