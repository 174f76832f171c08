#!/usr/bin/env bash
# The peers' stop ends the processes of its pid files that it started, and
# leaves alone a process whose pid a file still names after its own ended.
#   scmpeers_stop_test.sh <scmpeers_ctl.sh> <work-folder>
set -u
ctl=$1
dir=$2/scmpeers-stop-test
rm -rf "$dir" && mkdir -p "$dir"
failed=0
alive() { kill -0 "$1" 2>/dev/null; }
ended_within_5s() { for _ in $(seq 1 50); do alive "$1" || return 0; sleep 0.1; done; return 1; }

# Another program that now has the pid of a peer of an earlier run.
sleep 60 &
foreign=$!
echo "$foreign" >"$dir/relay.pid"
# A peer of this folder (its command line names the folder).
# It is a plain sleep whose first word is the folder's port file: an
# interpreter started through a wrapper script may take the stop's signal
# while the wrapper still runs and carry on.
bash -c 'exec -a "$0" sleep 60' "$dir/pserver.port" &
own=$!
echo "$own" >"$dir/pserver.pid"
# Until the shell's child has become the peer, its command line is the
# shell's own: wait for it (5 s at most) so the stop sees the peer.
for _ in $(seq 1 50); do
  tr '\0' '\n' <"/proc/$own/cmdline" 2>/dev/null | grep -qF -- "$dir/" && break
  sleep 0.1
done

bash "$ctl" stop "$dir"
if ! alive "$foreign"; then echo "FAIL: the stop ended a process it did not start"; failed=1; fi
if ! ended_within_5s "$own"; then echo "FAIL: the stop left its own peer running"; failed=1; fi
for f in relay.pid pserver.pid; do
  if [ -e "$dir/$f" ]; then echo "FAIL: $f is still there"; failed=1; fi
done
kill "$foreign" "$own" 2>/dev/null
wait 2>/dev/null
[ $failed = 0 ] && echo "passed"
exit $failed
