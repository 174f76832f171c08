#!/usr/bin/env bash
# The update server's stop ends the server it started, and leaves alone a
# process whose pid the pid file still names after the server ended.
#   update_server_stop_test.sh <update_server.py> <work-folder>
set -u
server=$1
state=$2/update-server-stop-test
rm -rf "$state" && mkdir -p "$state/www"
failed=0
alive() { kill -0 "$1" 2>/dev/null; }
ended_within_5s() { for _ in $(seq 1 50); do alive "$1" || return 0; sleep 0.1; done; return 1; }

sleep 60 &
foreign=$!
echo "$foreign" >"$state/server.pid"
python3 "$server" stop "$state"
if ! alive "$foreign"; then echo "FAIL: the stop ended a process it did not start"; failed=1; fi
if [ -e "$state/server.pid" ]; then echo "FAIL: the pid file is still there"; failed=1; fi

if python3 "$server" start "$state"; then
  own=$(cat "$state/server.pid")
  python3 "$server" stop "$state"
  if ! ended_within_5s "$own"; then echo "FAIL: the stop left its server running"; failed=1; kill "$own"; fi
else
  echo "FAIL: the server did not start"; failed=1
fi
kill "$foreign" 2>/dev/null
wait 2>/dev/null
[ $failed = 0 ] && echo "passed"
exit $failed
