#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Wine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/build.sh"
vq_build_session
cd "$VQ_BUILD"
ctest --output-on-failure -j "${VQ_JOBS:-$(nproc)}" "$@"
