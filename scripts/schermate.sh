#!/usr/bin/env bash
# Pictures of every window of the demo, as a user meets them: for each screen size it starts a
# virtual display (Xvfb), opens each of the eight work windows in the demo (one run of the demo
# per window, as the menu would open it) and writes a PNG of the whole screen, so the window is
# seen at its place; then a few of the main messages (the deletion's confirmation, the messages
# of an order load up to its end, after which the load window closes and the program with it).
# Each picture is taken while its window is shown: a screen that shows nothing is never written
# (tools/schermata refuses it). The demo runs on a company of its own, made afresh once, and
# copied for each run so that every window meets it as new.
#
#   scripts/schermate.sh [OUT_DIR] [SIZE...]      (default build/schermate, 800x600 1280x800)
#
# Pictures are named SIZE-WINDOW.png (SIZE-WINDOW-message.png for the messages). Every process
# it starts (displays, buses, demos and what they start) ends with it, however it ends.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
OUT="$(mkdir -p "${1:-$BUILD/schermate}" && cd "${1:-$BUILD/schermate}" && pwd)"
shift $(( $# > 0 ? 1 : 0 ))
SIZES=("$@")
((${#SIZES[@]})) || SIZES=(800x600 1280x800)

# ORV_SENZA_BUILD=1 takes the build as it is (the test suite runs the script on its own build,
# while other tests run its programs).
if [[ -z "${ORV_SENZA_BUILD:-}" ]]; then
  "$ROOT/scripts/setup.sh"
  "$ROOT/scripts/build.sh" orvordini menuserver creadb interrotti schermata >/dev/null
fi

WINDOWS=(frmCaricOrd frmcancordacq frmcancordprev frmricalcord frmRicalcAcq frmUnLockOrdVen frmUnLockPrev frmUnLockOrdAcq)
MENU="$BUILD/tools/menuserver/menuserver"
WORK="$(mktemp -d)"
XPID=""
BUSPID=""
DPID=""
# Ends a process group started with setsid (its leader's id), the leader last waited for.
end_group() {
  kill -TERM -- "-$1" 2>/dev/null || true
  for _ in $(seq 30); do kill -0 -- "-$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
stop_demo() {
  if [[ -n "$DPID" ]]; then
    "$MENU" --send fine --timeout 10 >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$DPID" 2>/dev/null || break; sleep 0.1; done
    end_group "$DPID"
    DPID=""
  fi
}
stop_display() {
  [[ -n "$BUSPID" ]] && kill "$BUSPID" 2>/dev/null || true
  BUSPID=""
  if [[ -n "$XPID" ]]; then
    end_group "$XPID"
    XPID=""
  fi
}
cleanup() {
  stop_demo
  stop_display
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "schermate: $1" >&2
  [[ -f "$WORK/demo.log" ]] && tail -n 20 "$WORK/demo.log" >&2
  exit 1
}

# Waits until the demo's log holds the text, while the demo runs; with a limit (seconds), no
# longer than that.
wait_for() {
  local text="$1" limit="${2:-}" start=$SECONDS
  until grep -q "$text" "$WORK/demo.log" 2>/dev/null; do
    kill -0 "$DPID" 2>/dev/null || fail "the demo ended before it showed '$text'"
    [[ -n "$limit" ]] && (( SECONDS - start > limit )) && fail "the demo did not show '$text' within $limit s"
    sleep 0.2
  done
}

# A picture of the screen, which must show the window named: on a busy machine it may take a
# while to be painted, and the screen shows nothing until then.
shot() {
  sleep "${2:-0.8}"
  local s
  for _ in $(seq 40); do
    s=0
    "$BUILD/tools/schermata/schermata" "$OUT/$1.png" 2>/dev/null || s=$?
    ((s == 3)) || break
    sleep 0.5
  done
  ((s == 0)) || fail "no picture of $1: the window is not shown"
  echo "$OUT/$1.png"
}
# A picture of the screen while the program shows something; false, and no picture, once it has
# closed (the load window closes when its run has ended).
shot_while_shown() {
  grep -q "Programma terminato" "$WORK/demo.log" && return 1
  local s=0
  "$BUILD/tools/schermata/schermata" "$OUT/$1.png" || s=$?
  ((s == 3)) && return 1
  ((s == 0)) || fail "no picture of $1"
  echo "$OUT/$1.png"
}

# Starts the demo on the folder $WORK/$2 with the first window $1, in a process group of its own;
# the log is $WORK/demo.log. The company is made first when the folder has none: that lasts as
# long as the demo builder takes (it limits each of its own steps), then the program starts.
start_demo() {
  ORV_DEMO_DIR="$WORK/$2" ORV_DEMO_FINESTRA="$1" ORV_DEMO_IN_BUS=1 \
    setsid "$ROOT/demo/run-demo.sh" "$BUILD" >"$WORK/demo.log" 2>&1 &
  DPID=$!
  wait_for "Session bus of the demo"
  wait_for AddSeg 120
}

# A display of the size, and a session bus on it.
start_display() {
  rm -f "$WORK/display"
  setsid Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  XPID=$!
  for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
  [[ -s "$WORK/display" ]] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$WORK/display")" QT_QPA_PLATFORM=xcb
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  eval "$(dbus-launch --sh-syntax)"
  BUSPID="$DBUS_SESSION_BUS_PID"
}

export DBUS_SESSION_BUS_ADDRESS=""
for size in "${SIZES[@]}"; do
  start_display "$size"
  if [[ ! -d "$WORK/modello" ]]; then
    # The company, made once: every run below starts on a copy of it.
    start_demo "${WINDOWS[0]}" modello
    stop_demo
  fi
  for w in "${WINDOWS[@]}"; do
    rm -rf "$WORK/demo"
    cp -a "$WORK/modello" "$WORK/demo"
    start_demo "$w" demo
    shot "$size-$w"
    case "$w" in
      frmcancordprev)
        # "&Ok" with the default years: the confirmation of the deletion, then "&Annulla".
        xdotool key alt+o; shot "$size-$w-conferma"
        xdotool key Escape; sleep 0.3 ;;
      frmCaricOrd)
        # "&Ok" loads the sample files: the questions they raise, then the end of the load,
        # each answered with its first button; the last one closes the program.
        xdotool key alt+o
        for i in 1 2 3 4 5 6; do
          sleep 1.5
          shot_while_shown "$size-$w-messaggio$i" || break
          xdotool key Return
        done ;;
    esac
    stop_demo
  done
  stop_display
done
