#!/usr/bin/env bash
# A throwaway PostgreSQL server for the job store's tests, from Debian's binaries
# (/usr/lib/postgresql/*/bin; package postgresql). Nothing of the system's own clusters is used.
#
#   scripts/postgres-test-server.sh start
#       makes a temporary folder, runs initdb in it (user "orvane", trust authentication,
#       UTF-8), starts the server on a free port with its socket in that folder, also listening
#       on 127.0.0.1, and creates the database "jobs". Prints two lines: the folder, then the
#       port. The server is stopped when the process that started this script ends, should it
#       not say "stop" itself.
#   scripts/postgres-test-server.sh stop FOLDER
#       stops that server and removes its folder.
#
# Exit status: 0 done, 3 PostgreSQL's binaries are not installed, 1 anything else (the server's
# log on standard error).
#
# PostgreSQL refuses to run as root: as root (CI), the server runs as the unprivileged user
# ORVANE_PG_USER (default "nobody"), who owns the folder.
set -euo pipefail

die() {
  echo "postgres-test-server: $*" >&2
  exit 1
}

find_bin() {
  local dir best=""
  for dir in /usr/lib/postgresql/*/bin; do
    [[ -x "$dir/initdb" && -x "$dir/pg_ctl" && -x "$dir/createdb" ]] || continue
    # The newest version: numeric order of the folder's version.
    if [[ -z "$best" ]] || (($(basename "$(dirname "$dir")") > $(basename "$(dirname "$best")"))); then
      best=$dir
    fi
  done
  printf '%s' "$best"
}

as_owner() {
  if (($(id -u) == 0)); then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

owner=${ORVANE_PG_USER:-nobody}
command=${1:-}

case "$command" in
start)
  bin=$(find_bin)
  if [[ -z "$bin" ]]; then
    echo "postgres-test-server: PostgreSQL is not installed (no initdb and pg_ctl under" \
      "/usr/lib/postgresql/*/bin; Debian package postgresql)." >&2
    exit 3
  fi
  dir=$(mktemp -d "${TMPDIR:-/tmp}/orvane-pg.XXXXXX")
  if (($(id -u) == 0)); then
    chown "$owner" "$dir" || die "cannot give $dir to $owner"
  fi
  # The owner may not be allowed into the caller's working folder.
  cd "$dir"
  if ! as_owner "$bin/initdb" -D "$dir/data" -U orvane -A trust -E UTF8 --no-locale \
    --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    die "initdb failed"
  fi
  # Another program may take the port between choosing and binding it: choose again.
  started=""
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    # -F: no fsync; the data is thrown away at the end.
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -s \
      -o "-F -k '$dir' -p $port -c listen_addresses=127.0.0.1" start >/dev/null 2>&1; then
      started=yes
      break
    fi
  done
  if [[ -z "$started" ]]; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    die "the server did not start"
  fi
  if ! "$bin/createdb" -h "$dir" -p "$port" -U orvane jobs >&2; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -s stop || true
    rm -rf "$dir"
    die "createdb failed"
  fi
  # Stops the server once the caller is gone, however it ended (a test killed by its
  # time-out included).
  caller=$PPID
  (
    while kill -0 "$caller" 2>/dev/null; do sleep 1; done
    if [[ -d "$dir/data" ]]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -s stop || true
      rm -rf "$dir"
    fi
  ) </dev/null >/dev/null 2>&1 &
  disown
  printf '%s\n%s\n' "$dir" "$port"
  ;;
stop)
  dir=${2:-}
  [[ -n "$dir" && -d "$dir/data" ]] || die "no server folder given (stop FOLDER)"
  bin=$(find_bin)
  [[ -n "$bin" ]] || exit 3
  cd "$dir"
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -s stop >/dev/null 2>&1 || true
  cd /
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start | stop FOLDER" >&2
  exit 2
  ;;
esac
