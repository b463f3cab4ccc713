#!/usr/bin/env bash
# demo/run-demo.sh started where the environment names a session bus that is gone (the bus of a
# demo that has ended, whose address the demo printed for a second terminal): the demo must reach
# a bus of its own. A stand-in build folder whose creadb says which bus it finds and stops the
# demo there keeps the test to the bus.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
FAKE="$(mktemp -d)"
trap 'rm -rf "$FAKE"' EXIT
mkdir -p "$FAKE/tools/creadb"
cat >"$FAKE/tools/creadb/creadb" <<'X'
#!/usr/bin/env bash
if dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
     /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1; then
  echo "bus" >"$ORV_PROVA_ESITO"
else
  echo "nessun bus: $DBUS_SESSION_BUS_ADDRESS" >"$ORV_PROVA_ESITO"
fi
exit 1
X
chmod +x "$FAKE/tools/creadb/creadb"
unset ORV_DEMO_IN_BUS
export ORV_PROVA_ESITO="$FAKE/esito" ORV_DEMO_DIR="$FAKE/demo"
DBUS_SESSION_BUS_ADDRESS="unix:path=$FAKE/bus-finito" "$ROOT/demo/run-demo.sh" "$FAKE" >"$FAKE/log" 2>&1 || true
esito="$(cat "$FAKE/esito" 2>/dev/null || echo "creadb non avviato: $(cat "$FAKE/log")")"
[[ "$esito" == bus ]] || { echo "$esito" >&2; exit 1; }
