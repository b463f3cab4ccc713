# Sourced by the scripts that run the suite or the benchmarks on PostgreSQL.
#
# odbc_senza_log DIR: when the ODBC drivers' registration turns a log on (a driver's CommLog or
# Debug above 0, or the driver manager's Trace in its [ODBC] section), the processes started
# afterwards read it from a copy in DIR with the logs and the trace off. The program's connect
# text already turns the driver's logs off for its connections, but the PostgreSQL driver goes
# back to its registration's setting once a process's last connection has closed and logs that
# close: with the logs on in the registration (Debian's default) every process that connects would
# leave a psqlodbc_*.log in /tmp. The registration is the one the driver manager reads
# (ODBCSYSINI, else the folder it was built with, and ODBCINSTINI); the copy keeps the machine's
# file data sources folder, and names the machine's data sources with a link rather than copying
# them (they may hold passwords). DIR and the copy are the user's alone. A registration that asks
# for no log is read where it is, and a copy an earlier run left in DIR goes.
odbc_senza_log() {
  local dir="$1" sistema drivers sorgenti
  sistema="${ODBCSYSINI:-}"
  if [[ -z "$sistema" ]]; then
    sistema="$(env -u ODBCSYSINI -u ODBCINSTINI odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS\.*: *//p')"
    sistema="$(dirname "${sistema:-/etc/odbcinst.ini}")"
  fi
  drivers="$sistema/${ODBCINSTINI:-odbcinst.ini}"
  [[ -r "$drivers" ]] || return 0
  if ! awk '
      function pulito(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
      { t = pulito($0) }
      t == "" || t ~ /^[#;]/ { next }
      t ~ /^\[/ { sezione = tolower(pulito(substr(t, 2, index(t, "]") - 2))); next }
      index(t, "=") == 0 { next }
      { k = tolower(pulito(substr(t, 1, index(t, "=") - 1))); v = pulito(substr(t, index(t, "=") + 1)) }
      (k == "commlog" || k == "debug") && v ~ /^[+-]?[0-9]+/ && v + 0 > 0 { chiede = 1 }
      sezione == "odbc" && k == "trace" && (v ~ /^1/ || v ~ /^[yY]/ || v ~ /^[oO][nN]/) { chiede = 1 }
      END { exit chiede ? 0 : 1 }' "$drivers"; then
    # Nothing to keep off: the copy of an earlier run goes (unless it is what is read now).
    [[ -d "$dir" && ! "$dir" -ef "$sistema" ]] && rm -f "$dir/odbcinst.ini" "$dir/odbc.ini"
    return 0
  fi
  mkdir -p -m 700 "$dir"
  chmod 700 "$dir"
  dir="$(cd "$dir" && pwd)"
  sistema="$(cd "$sistema" && pwd)"
  sorgenti="$sistema/odbc.ini"
  # Written aside then moved: the registration read may already be the one in DIR.
  (umask 077 && awk -v filedsn="$sistema/ODBCDataSources" '
      function pulito(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
      { riga[++n] = $0; t = pulito($0) }
      t == "" || t ~ /^[#;]/ { next }
      t ~ /^\[/ { sezione = tolower(pulito(substr(t, 2, index(t, "]") - 2))); if (sezione == "odbc") fineOdbc = n; next }
      index(t, "=") == 0 { next }
      { k = pulito(substr(t, 1, index(t, "=") - 1)); kl = tolower(k) }
      sezione == "odbc" { fineOdbc = n; if (kl == "filedsnpath") haFileDsn = 1 }
      kl == "commlog" || kl == "debug" { riga[n] = k "=0" }
      sezione == "odbc" && kl == "trace" { riga[n] = k "=No" }
      END {
        for (i = 1; i <= n; i++) {
          print riga[i]
          if (i == fineOdbc && !haFileDsn) print "FileDSNPath=" filedsn
        }
        if (!fineOdbc) { print "[ODBC]"; print "FileDSNPath=" filedsn }
      }' "$drivers" >"$dir/odbcinst.ini.nuovo")
  mv -f "$dir/odbcinst.ini.nuovo" "$dir/odbcinst.ini"
  if [[ "$sorgenti" -ef "$dir/odbc.ini" ]]; then :
  elif [[ -e "$sorgenti" ]]; then ln -sfn "$sorgenti" "$dir/odbc.ini"
  else rm -f "$dir/odbc.ini"; (umask 077 && : >"$dir/odbc.ini"); fi
  export ODBCSYSINI="$dir"
  unset ODBCINSTINI
}
