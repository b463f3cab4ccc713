#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Safe to run again:
# it only calls apt-get when something is missing.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The toolkit's own texts (the file dialog among them) in Italian.
  qt6-translations-l10n
  libsqlite3-dev sqlite3
  unixodbc unixodbc-dev odbc-postgresql
  postgresql postgresql-common
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11 xvfb xauth
  # The windows' stand-in fonts (Arial's widths) and what scripts/schermate.sh drives the demo with.
  fontconfig fonts-liberation2 fonts-dejavu-core xdotool
  # What the test of the test sources' names reads them with.
  universal-ctags
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
