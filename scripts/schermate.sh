#!/usr/bin/env bash
# Pictures of every window of the demo, as a user meets them: for each screen size it starts a
# virtual display (Xvfb), opens each of the eight work windows in the demo (one run of the demo
# per window, as the menu would open it) and writes a PNG of the whole screen, so the window is
# seen at its place; then a few of the main messages (the deletion's confirmation, the end of
# an order load) and the closing notice. The demo runs on a company of its own, made afresh.
#
#   scripts/schermate.sh [OUT_DIR] [SIZE...]      (default build/schermate, 800x600 1280x800)
#
# Pictures are named SIZE-WINDOW.png (SIZE-WINDOW-message.png for the messages).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
OUT="$(mkdir -p "${1:-$BUILD/schermate}" && cd "${1:-$BUILD/schermate}" && pwd)"
shift $(( $# > 0 ? 1 : 0 ))
SIZES=("$@")
((${#SIZES[@]})) || SIZES=(800x600 1280x800)

"$ROOT/scripts/setup.sh"
[[ -f "$BUILD/build.ninja" ]] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${ORV_BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$BUILD" --parallel "${ORV_JOBS:-3}" --target orvordini menuserver creadb schermata >/dev/null

WINDOWS=(frmCaricOrd frmcancordacq frmcancordprev frmricalcord frmRicalcAcq frmUnLockOrdVen frmUnLockPrev frmUnLockOrdAcq)
MENU="$BUILD/tools/menuserver/menuserver"
WORK="$(mktemp -d)"
XPID=""
DPID=""
stop_demo() {
  if [[ -n "$DPID" ]]; then
    "$MENU" --send fine --timeout 10 >/dev/null 2>&1 || true
    for _ in $(seq 50); do kill -0 "$DPID" 2>/dev/null || break; sleep 0.1; done
    kill "$DPID" 2>/dev/null || true
    wait "$DPID" 2>/dev/null || true
    DPID=""
  fi
}
cleanup() {
  stop_demo
  [[ -n "$XPID" ]] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Waits until the demo's log holds the text (start-up ends with "AddSeg").
wait_for() {
  for _ in $(seq 150); do grep -q "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
  echo "schermate: the demo did not show '$1' (log: $2)" >&2
  return 1
}

shot() { sleep "${2:-0.8}"; "$BUILD/tools/schermata/schermata" "$OUT/$1.png"; echo "$OUT/$1.png"; }

# Starts the demo with the first window given; the log is $WORK/demo.log.
start_demo() {
  rm -rf "$WORK/demo"
  ORV_DEMO_DIR="$WORK/demo" ORV_DEMO_FINESTRA="$1" ORV_DEMO_IN_BUS=1 \
    "$ROOT/demo/run-demo.sh" "$BUILD" >"$WORK/demo.log" 2>&1 &
  DPID=$!
  wait_for AddSeg "$WORK/demo.log"
}

export DBUS_SESSION_BUS_ADDRESS=""
DISPLAY_NO=97
for size in "${SIZES[@]}"; do
  Xvfb ":$DISPLAY_NO" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  XPID=$!
  export DISPLAY=":$DISPLAY_NO" QT_QPA_PLATFORM=xcb
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  eval "$(dbus-launch --sh-syntax)"
  for w in "${WINDOWS[@]}"; do
    start_demo "$w"
    shot "$size-$w"
    case "$w" in
      frmcancordprev)
        # "&Ok" with the default years: the confirmation of the deletion, then "&Annulla".
        xdotool key alt+o; shot "$size-$w-conferma"
        xdotool key Escape; sleep 0.3 ;;
      frmCaricOrd)
        # "&Ok" loads the sample files: the questions they raise, then the end of the load.
        xdotool key alt+o
        for i in 1 2 3 4 5 6; do
          sleep 1.5
          "$BUILD/tools/schermata/schermata" "$OUT/$size-$w-messaggio$i.png"
          echo "$OUT/$size-$w-messaggio$i.png"
          grep -q "Programma terminato" "$WORK/demo.log" && break
          xdotool key Return
        done ;;
    esac
    stop_demo
  done
  kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  kill "$XPID" 2>/dev/null || true
  wait "$XPID" 2>/dev/null || true
  XPID=""
  DISPLAY_NO=$((DISPLAY_NO + 1))
done
