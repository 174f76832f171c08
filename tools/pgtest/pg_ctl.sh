#!/usr/bin/env bash
# Starts or stops a PostgreSQL server of its own for the tests of the
# database worker's ODBC route, listening on a free loopback port with
# password logins only. DIR holds "port", "user" and "password" (a random
# password made for this run) for the test program. The cluster itself lives
# in a private folder under /tmp (its path in DIR/root), so that the server's
# account reaches it wherever the checkout is.
#   pg_ctl.sh start DIR | stop DIR
set -euo pipefail
what=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg_ctl.sh: no PostgreSQL server is installed (tools/install-deps.sh)" >&2
  exit 1
fi

# The server refuses to run as root: it then runs as the postgres account.
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  local root=""
  [ -f "$dir/root" ] && root=$(cat "$dir/root")
  case "$root" in
    /tmp/vq-pgtest.*)
      if [ -f "$root/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$root/data" -m immediate -w -t 20 stop >/dev/null 2>&1 || true
      fi
      rm -rf "$root" ;;
  esac
  rm -rf "$dir"
}

case "$what" in
  start)
    stop
    mkdir -p "$dir"
    root=$(mktemp -d /tmp/vq-pgtest.XXXXXX)
    echo "$root" > "$dir/root"
    [ "$(id -u)" = 0 ] && chown postgres "$root"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -c 'import secrets; print(secrets.token_hex(12))' > "$dir/password"
    echo vqtest > "$dir/user"
    echo "$port" > "$dir/port"
    # initdb reads the password as the server's account: a copy in the
    # private folder, removed once the cluster is made.
    install -m 600 "$dir/password" "$root/pwfile"
    [ "$(id -u)" = 0 ] && chown postgres "$root/pwfile"
    as_owner "$bin/initdb" -D "$root/data" -U vqtest --auth=scram-sha-256 --pwfile="$root/pwfile" \
      -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    rm -f "$root/pwfile"
    as_owner "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 30 \
      -o "-p $port -k $root -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
    ;;
  stop) stop ;;
  *) echo "usage: pg_ctl.sh start|stop DIR" >&2; exit 2 ;;
esac
