#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Wine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/build.sh"
vq_build

source "$repo/tools/wine-env.sh"
vq_wine_env "$VQ_BUILD" "$VQ_BUILD/bin"
vq_wine_prefix
xvfb=
if ! vq_display_ok; then vq_start_xvfb; xvfb=$VQ_XVFB_PID; fi
# A resident wineserver keeps program start-up short for the run. One left
# from an earlier Wine program refuses -p: wait for it to end first.
"$VQ_WINESERVER" -w 2>/dev/null || true
"$VQ_WINESERVER" -p || { echo "test: wineserver -p failed" >&2; exit 1; }
# Start Wine's own services now, away from ctest's pipes.
"$VQ_WINE" wineboot </dev/null >/dev/null 2>&1 || true
cleanup() {
  "$VQ_WINESERVER" -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
cd "$VQ_BUILD"
ctest --output-on-failure -j "${VQ_JOBS:-$(nproc)}" "$@"
