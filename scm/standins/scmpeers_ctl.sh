#!/usr/bin/env bash
# Starts or stops the source-control peers of the tests in a state folder:
# a fixture cvs repository served by a cvs password server on 127.0.0.1, and
# the relay daemon that runs the host's cvs and svn for QzRelay.exe; with
# "svn" instead, fixture Subversion repositories served by svnserve on
# 127.0.0.1 and the relay daemon.
#   scmpeers_ctl.sh start <state-folder> [cvs|svn]   writes relay.port, and
#                                  pserver.port and repo.path (cvs, the default)
#                                  or svnserve.port (svn)
#   scmpeers_ctl.sh stop <state-folder>              stops exactly the processes it started
# The repositories' users: alice (password "alice-pw") and bob ("bob-pw").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
dir=${2:-}
peers=${3:-cvs}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop <state-folder> [cvs|svn]" >&2; exit 2; }
# Both peers end by themselves when a run leaves them behind.
idle=900

# Ends the process of a pid file only while it is still one started here (its
# command line names the state folder): the pid left by a run long gone may
# belong to another program by now.
stop_recorded() {
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 0
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  if tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$dir/"; then
    kill "$pid" 2>/dev/null || true
  fi
}

stop_peers() {
  for name in pserver relay svnserve; do
    if [ -f "$dir/$name.pid" ]; then
      stop_recorded "$dir/$name.pid"
      rm -f "$dir/$name.pid"
    fi
  done
}

crypt_password() {
  python3 -W ignore -c 'import crypt, sys; print(crypt.crypt(sys.argv[1], "qz"))' "$1" 2>/dev/null \
    || perl -e 'print crypt($ARGV[0], "qz"), "\n"' "$1"
}

# A name with a blank, an "&", a quote and Korean letters, in each fixture
# repository's forms/.
odd_name="주문 & 'quote' 양식.xml"

# The fixture repository: the module proj (a project with its Start XML in
# app/, a form with tags, a branch and an empty log message, and a form of
# the odd name) and lib. Its commit verification refuses a log message
# that holds "please refuse".
make_repository() {
  local repo=$dir/repo work=$dir/fixture-work
  rm -rf "$repo" "$work"
  cvs -d "$repo" init
  printf 'SystemAuth=no\n' >>"$repo/CVSROOT/config"
  # The server switches to this user for the repository's users.
  local account
  if [ "$(id -u)" = 0 ]; then account=nobody; else account=$(id -un); fi
  {
    echo "alice:$(crypt_password alice-pw):$account"
    echo "bob:$(crypt_password bob-pw):$account"
  } >"$repo/CVSROOT/passwd"

  mkdir -p "$work/import/app" "$work/import/forms" "$work/lib"
  printf '<?xml version="1.0"?>\n<Application id="proj"/>\n' >"$work/import/app/start.xml"
  printf '<Form id="main">\n</Form>\n' >"$work/import/forms/main.xml"
  printf 'The fixture project.\n' >"$work/import/readme.txt"
  printf 'library\n' >"$work/lib/lib.txt"
  (cd "$work/import" && cvs -Q -d "$repo" import -m "Create Project - proj" proj proj proj_R)
  (cd "$work/lib" && cvs -Q -d "$repo" import -m "Create Project - lib" lib lib lib_R)
  (cd "$work" && cvs -Q -d "$repo" checkout proj)
  (
    cd "$work/proj"
    printf '<Form id="main">\n  <Button/>\n</Form>\n' >forms/main.xml
    cvs -Q commit -m "Second revision" forms/main.xml
    cvs -Q tag REL_1_0 forms/main.xml
    printf '<Form id="main">\n  <Button/>\n  <Edit/>\n</Form>\n' >forms/main.xml
    cvs -Q commit -m "" forms/main.xml
    cvs -Q tag -b BR_FIX forms/main.xml
    cvs -Q update -r BR_FIX forms/main.xml
    printf '<Form id="main">\n  <Button/>\n  <Edit/>\n  <Fix/>\n</Form>\n' >forms/main.xml
    cvs -Q commit -m "Fix on the branch" forms/main.xml
    cvs -Q update -A forms/main.xml
    printf '<Form id="odd">\n</Form>\n' >"forms/$odd_name"
    cvs -Q add "forms/$odd_name"
    cvs -Q commit -m "주문 양식" "forms/$odd_name"
  )
  rm -rf "$work"
  # The commit verification refuses a log message that asks for it, with
  # the server's reason, as a repository's own rules may refuse a commit.
  cat >"$repo/CVSROOT/verify-message.sh" <<'SCRIPT'
#!/bin/sh
if grep -q 'please refuse' "$1"; then
  echo "Refused by the repository: the message asks to be refused."
  exit 1
fi
exit 0
SCRIPT
  chmod a+rx "$repo/CVSROOT/verify-message.sh"
  echo "DEFAULT $repo/CVSROOT/verify-message.sh %l" >>"$repo/CVSROOT/verifymsg"
  chmod -R a+rwX "$repo"
  echo "$repo" >"$dir/repo.path"
}

# The fixture Subversion repositories, served as svn://127.0.0.1:<port>/repo
# and /other: repo holds proj (app/start.xml; forms/main.xml in four
# revisions, by alice and bob, one with an empty log message and one with a
# Korean one; a form of the odd name; readme.txt) and lib (lib.txt); other
# is empty.
make_svn_repositories() {
  local root=$dir/svn work=$dir/svn-fixture-work
  rm -rf "$root" "$work"
  mkdir -p "$root"
  local name
  for name in repo other; do
    svnadmin create "$root/$name"
    cat >"$root/$name/conf/svnserve.conf" <<'CONF'
[general]
anon-access = none
auth-access = write
password-db = passwd
realm = Velquin fixture
CONF
    printf '[users]\nalice = alice-pw\nbob = bob-pw\n' >"$root/$name/conf/passwd"
  done
  local url=file://$root/repo
  fsvn() { LC_ALL=C.UTF-8 svn --non-interactive --no-auth-cache -q "$@"; }
  mkdir -p "$work/import/proj/app" "$work/import/proj/forms" "$work/import/lib"
  printf '<?xml version="1.0"?>\n<Application id="proj"/>\n' >"$work/import/proj/app/start.xml"
  printf '<Form id="main">\n</Form>\n' >"$work/import/proj/forms/main.xml"
  printf 'The fixture project.\n' >"$work/import/proj/readme.txt"
  printf 'library\n' >"$work/import/lib/lib.txt"
  fsvn import --username alice -m "Create Project - proj" "$work/import" "$url"
  fsvn checkout --username alice "$url/proj" "$work/proj"
  local main=$work/proj/forms/main.xml
  printf '<Form id="main">\n  <Button/>\n</Form>\n' >"$main"
  fsvn commit --username alice -m "Second revision" "$main"
  printf '<Form id="main">\n  <Button/>\n  <Edit/>\n</Form>\n' >"$main"
  fsvn commit --username bob -m "" "$main"
  printf '<Form id="main">\n  <Button/>\n  <Edit/>\n  <Grid/>\n</Form>\n' >"$main"
  fsvn commit --username alice -m "$(printf '\355\225\234\352\270\200 \354\204\244\353\252\205\nsecond line')" "$main"
  printf '<Form id="odd">\n</Form>\n' >"$work/proj/forms/$odd_name"
  fsvn add "$work/proj/forms/$odd_name"
  fsvn commit --username bob -m "주문 양식" "$work/proj/forms/$odd_name"
  rm -rf "$work"
  chmod -R a+rwX "$root"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

accepts() {
  python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.5)' "$1" 2>/dev/null
}

# svnserve has no idle time-out of its own: it ends after $idle seconds.
start_svnserve() {
  local port
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    setsid timeout "$idle" svnserve -d --foreground --listen-host 127.0.0.1 --listen-port "$port" \
      -r "$dir/svn" --log-file "$dir/svnserve.log" >"$dir/svnserve.out" 2>&1 </dev/null &
    echo $! >"$dir/svnserve.pid"
    for _ in $(seq 1 50); do
      if accepts "$port"; then
        echo "$port" >"$dir/svnserve.port"
        return 0
      fi
      kill -0 "$(cat "$dir/svnserve.pid")" 2>/dev/null || break
      sleep 0.1
    done
    kill "$(cat "$dir/svnserve.pid")" 2>/dev/null || true
  done
  echo "scmpeers: svnserve did not start (see $dir)" >&2
  return 1
}

wait_for() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "scmpeers: $2 did not start (see $dir)" >&2
  return 1
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    stop_peers
    rm -f "$dir/relay.port" "$dir/pserver.port" "$dir/svnserve.port" "$dir/relay/relay.log"
    if [ "$peers" = svn ]; then
      make_svn_repositories
      start_svnserve
    else
      make_repository
      setsid python3 "$here/cvs_pserver.py" --repo "$dir/repo" --port-file "$dir/pserver.port" \
        --log "$dir/pserver.log" --idle-exit "$idle" >"$dir/pserver.out" 2>&1 </dev/null &
      echo $! >"$dir/pserver.pid"
      wait_for "$dir/pserver.port" "the cvs password server"
    fi
    setsid python3 "$here/qzrelayd.py" --port 0 --port-file "$dir/relay.port" --home "$dir/relay" \
      --tool cvs=/usr/bin/cvs --tool svn=/usr/bin/svn --tool relaytest="$here/relay_selftest.sh" \
      --phrases "$here/cvs-phrases.tsv" --idle-exit "$idle" >"$dir/relay.out" 2>&1 </dev/null &
    echo $! >"$dir/relay.pid"
    wait_for "$dir/relay.port" "the relay daemon"
    ;;
  stop)
    stop_peers
    ;;
  *)
    echo "usage: $0 start|stop <state-folder> [cvs|svn]" >&2
    exit 2
    ;;
esac
