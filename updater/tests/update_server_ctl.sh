#!/usr/bin/env bash
# Starts or stops the update tests' HTTP server.
#   update_server_ctl.sh start <state-folder>   serves <state-folder>/www, writes http.port and server.pid
#   update_server_ctl.sh stop <state-folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=$1
dir=$2
mkdir -p "$dir/www"
case "$cmd" in
  start)
    if [ -f "$dir/server.pid" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then
      kill "$(cat "$dir/server.pid")" 2>/dev/null || true
    fi
    rm -f "$dir/http.port" "$dir/requests.log"
    setsid python3 "$here/update_server.py" "$dir/www" "$dir/http.port" >"$dir/server.log" 2>&1 </dev/null &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 100); do
      [ -s "$dir/http.port" ] && exit 0
      sleep 0.1
    done
    echo "update server: it did not start (see $dir/server.log)" >&2
    exit 1
    ;;
  stop)
    if [ -f "$dir/server.pid" ]; then
      kill "$(cat "$dir/server.pid")" 2>/dev/null || true
      rm -f "$dir/server.pid"
    fi
    ;;
  *)
    echo "usage: $0 start|stop <state-folder>" >&2
    exit 2
    ;;
esac
