# Shell functions shared by the bench/run-*.sh scripts; sourced, never run. The sourcing script
# has cd'ed to the repository root and set ROOT and BUILD; t() writes to $DIR, best() runs
# $REPEAT times.

PGBIN=${VLM_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}

# The embedded Firebird engine's lock directory under STATE_DIR, exported for every child.
fb_lock() {   # fb_lock STATE_DIR
  export FIREBIRD_LOCK="$1/fb-embedded-lock"
  mkdir -p "$FIREBIRD_LOCK"
}

# Starts the test PostgreSQL server of STATE_DIR; sets PGPORT and PSQL (psql on the "vlmtest"
# database as "pgtest"). Fails when the server did not start (server_error tells why); a start
# script's own failure (under CI=true) ends the run.
pg_start() {   # pg_start STATE_DIR
  "$ROOT/scripts/servers/postgres-start.sh" "$1" >/dev/null || exit
  [ -f "$1/port" ] || return 1
  PGPORT=$(cat "$1/port")
  PSQL=("$PGBIN/psql" -h 127.0.0.1 -p "$PGPORT" -U pgtest -d vlmtest -q -v ON_ERROR_STOP=1)
}

# Starts the test Firebird server of STATE_DIR; sets FBPORT, FBDATA and FBPASS. Fails when the
# server did not start, as pg_start does.
fb_start() {   # fb_start STATE_DIR
  "$ROOT/scripts/servers/firebird-start.sh" "$1" >/dev/null || exit
  [ -f "$1/port" ] || return 1
  FBPORT=$(cat "$1/port"); FBDATA=$(cat "$1/datadir"); FBPASS=$(cat "$1/password")
}

# Why the server of STATE_DIR did not start.
server_error() {   # server_error STATE_DIR
  cat "$1/error" 2>/dev/null || echo 'the server did not start'
}

# Stops the named servers (postgres, firebird) of STATE_DIR, quietly; for an EXIT trap.
stop_servers() {   # stop_servers STATE_DIR KIND...
  local state=$1 kind
  shift
  for kind in "$@"; do
    "$ROOT/scripts/servers/$kind-stop.sh" "$state/$kind" >/dev/null 2>&1 || true
  done
}

# The run's state directory BUILD/bench-state/NAME (STATE) and a scratch directory
# /tmp/vlm-NAME-* (DIR); on exit the named servers (postgres, firebird) of STATE are stopped and
# DIR is removed.
bench_dirs() {   # bench_dirs NAME [KIND...]
  STATE="$BUILD/bench-state/$1"
  mkdir -p "$STATE"
  DIR=$(mktemp -d "/tmp/vlm-$1-XXXXXX")
  chmod 0755 "$DIR"
  shift
  BENCH_SERVERS=("$@")
  trap 'stop_servers "$STATE" "${BENCH_SERVERS[@]}"; rm -rf "$DIR"' EXIT
}

now() { date +%s.%N; }
ratio() { printf '%.2f' "$(echo "scale=4; $1 / $2" | bc)"; }
le() { [ "$(echo "$1 <= $2" | bc)" = 1 ]; }
# "within" when VALUE <= LIMIT, else "OVER".
within() { if le "$1" "$2"; then echo within; else echo OVER; fi; }

# Wall time of one run of a command; its output goes to $DIR/last.out, a failure stops the run.
t() {
  local s e
  s=$(now)
  if ! "$@" >"$DIR/last.out" 2>&1; then echo "FAILED: $*: $(head -c 400 "$DIR/last.out")" >&2; return 1; fi
  e=$(now)
  printf '%.3f\n' "$(echo "$e - $s" | bc)"
}
# Best of REPEAT runs of "PREPARE; command": PREPARE (a shell function name) runs untimed first.
best() {
  local prep=$1 b="" x
  shift
  for _ in $(seq 1 "$REPEAT"); do
    "$prep"
    x=$(t "$@")
    if [ -z "$b" ] || le "$x" "$b"; then b=$x; fi
  done
  echo "$b"
}
none() { :; }
