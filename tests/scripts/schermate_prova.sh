#!/usr/bin/env bash
# scripts/schermate.sh at one screen size on a fresh demo company, as a user runs it: it must
# write a picture of each of the eight work windows, each picture showing what is on the screen
# (none of an empty screen, taken after the program has closed), and leave no process of its
# own behind.
#
#   tests/scripts/schermate_prova.sh BUILD_DIR [SIZE]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$1"
SIZE="${2:-800x600}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
# Every process the script starts inherits this mark, the ones it starts in sessions of their own
# included: those left when it has ended are found by it.
MARK="ORV_SCHERMATE_PROVA=$$-$RANDOM"
export "${MARK?}"
# A display of the caller's, or none, must make no difference.
unset DISPLAY
status=0
ORV_BUILD_DIR="$BUILD" ORV_SENZA_BUILD=1 "$ROOT/scripts/schermate.sh" "$OUT" "$SIZE" || status=$?
left=()
for env in /proc/[0-9]*/environ; do
  pid="${env#/proc/}"; pid="${pid%/environ}"
  [[ "$pid" == "$$" ]] && continue
  if tr '\0' '\n' 2>/dev/null <"$env" | grep -qx "$MARK"; then
    # A zombie has ended: only its parent has not collected it yet.
    [[ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" == Z ]] && continue
    left+=("$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")")
  fi
done
if ((${#left[@]})); then
  printf 'left behind: %s\n' "${left[@]}" >&2
  for l in "${left[@]}"; do kill -KILL "${l%% *}" 2>/dev/null || true; done
  status=1
fi
[[ $status -eq 0 ]] || { echo "scripts/schermate.sh failed ($status)" >&2; exit 1; }
for w in frmCaricOrd frmcancordacq frmcancordprev frmricalcord frmRicalcAcq frmUnLockOrdVen frmUnLockPrev frmUnLockOrdAcq; do
  f="$OUT/$SIZE-$w.png"
  [[ -s "$f" ]] || { echo "no picture of $w" >&2; status=1; continue; }
  # A PNG of the screen's size.
  read -r w0 h0 < <(od -An -tu1 -j16 -N8 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "${w0}x${h0}" == "$SIZE" ]] || { echo "$f is ${w0}x${h0}, not $SIZE" >&2; status=1; }
done
# No picture of a screen that shows nothing.
if ! blank="$("$BUILD/tools/schermata/schermata" --verifica "$OUT"/*.png)"; then
  echo "pictures of an empty screen: $blank" >&2
  status=1
fi
[[ -s "$OUT/$SIZE-frmcancordprev-conferma.png" ]] || { echo "no picture of the deletion's confirmation" >&2; status=1; }
[[ -s "$OUT/$SIZE-frmCaricOrd-messaggio1.png" ]] || { echo "no picture of the order load's messages" >&2; status=1; }
exit $status
