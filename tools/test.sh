#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Wine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/build.sh"
vq_build

source "$repo/tools/wine-env.sh"
vq_wine_env "$VQ_BUILD" "$VQ_BUILD/bin"
vq_wine_prefix
vq_wine_session || exit 1
trap vq_wine_session_end EXIT
cd "$VQ_BUILD"
ctest --output-on-failure -j "${VQ_JOBS:-$(nproc)}" "$@"
