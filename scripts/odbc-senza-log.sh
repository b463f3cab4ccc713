# Sourced by the scripts that run the suite or the benchmarks on PostgreSQL.
#
# odbc_senza_log DIR: the processes started afterwards read the ODBC drivers' registration from
# a copy in DIR with the drivers' logs (CommLog, Debug) off. The program's connect text already
# turns them off for its connections, but the PostgreSQL driver goes back to its registration's
# setting once a process's last connection has closed and logs that close: with the logs on in
# the registration (Debian's default) every process that connects would leave a psqlodbc_*.log
# in /tmp. The data sources of the machine's odbc.ini are copied too, so nothing else changes.
odbc_senza_log() {
  local dir="$1" drivers sorgenti
  drivers="$(odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS\.*: *//p')"
  sorgenti="$(odbcinst -j 2>/dev/null | sed -n 's/^SYSTEM DATA SOURCES\.*: *//p')"
  [[ -n "$drivers" ]] || drivers=/etc/odbcinst.ini
  [[ -n "$sorgenti" ]] || sorgenti=/etc/odbc.ini
  [[ -r "$drivers" ]] || return 0
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  # Written aside then moved: the registration read may already be the one in DIR.
  sed -E 's/^([[:space:]]*(CommLog|Debug)[[:space:]]*=).*/\10/I' "$drivers" >"$dir/odbcinst.ini.nuovo"
  mv -f "$dir/odbcinst.ini.nuovo" "$dir/odbcinst.ini"
  if [[ "$sorgenti" -ef "$dir/odbc.ini" ]]; then :
  elif [[ -r "$sorgenti" ]]; then cp "$sorgenti" "$dir/odbc.ini"
  else : >"$dir/odbc.ini"; fi
  export ODBCSYSINI="$dir"
  unset ODBCINSTINI
}
