#!/usr/bin/env bash
# Registers the ActiveX controls of the program folder and of its tests/
# folder (every *.ocx) in the build's Wine prefix, each with regsvr32.
#   register-controls.sh [BUILD_FOLDER [PREFIX]]
# PREFIX is the build's shared prefix unless given (the window tests'
# prepared prefix is another).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
source "$repo/tools/wine-env.sh"
vq_wine_env "$build" "$build/bin"
[ -n "${2:-}" ] && export WINEPREFIX=$2
vq_wine_prefix
shopt -s nullglob
status=0
for ocx in "$build"/bin/*.ocx "$build"/bin/tests/*.ocx; do
  if ! "$VQ_WINE" regsvr32 /s "Z:${ocx//\//\\}" </dev/null >/dev/null 2>&1; then
    echo "register-controls: regsvr32 failed for $ocx" >&2
    status=1
  fi
done
exit $status
