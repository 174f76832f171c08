#!/usr/bin/env bash
# Starts or stops the MaxPlus stand-in servers of the tests in a state folder:
# two servers on 127.0.0.1 over one content store (<state>/store), one that
# answers each reply in one write and one that splits every reply into
# pieces (--split).
#   maxplus_ctl.sh start <state-folder>   writes maxplus.port and maxplus-split.port
#   maxplus_ctl.sh stop <state-folder>    stops exactly the processes it started
# The requests each server gets are logged to maxplus.log and maxplus-split.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop <state-folder>" >&2; exit 2; }
# The servers end by themselves when a run leaves them behind.
idle=900

stop_servers() {
  for name in maxplus maxplus-split; do
    if [ -f "$dir/$name.pid" ]; then
      kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
      rm -f "$dir/$name.pid"
    fi
  done
}

wait_for() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "maxplus: $2 did not start (see $dir)" >&2
  return 1
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    stop_servers
    rm -rf "$dir/store"
    rm -f "$dir"/maxplus*.port "$dir"/maxplus*.log
    mkdir -p "$dir/store"
    for name in maxplus maxplus-split; do
      extra=()
      [ "$name" = maxplus-split ] && extra=(--split --split-delay 400)
      setsid python3 "$here/maxplus_server.py" --store "$dir/store" --port 0 --port-file "$dir/$name.port" \
        --log "$dir/$name.log" --idle-exit "$idle" "${extra[@]}" >"$dir/$name.out" 2>&1 </dev/null &
      echo $! >"$dir/$name.pid"
    done
    wait_for "$dir/maxplus.port" "the MaxPlus server"
    wait_for "$dir/maxplus-split.port" "the splitting MaxPlus server"
    ;;
  stop)
    stop_servers
    ;;
  *)
    echo "usage: $0 start|stop <state-folder>" >&2
    exit 2
    ;;
esac
