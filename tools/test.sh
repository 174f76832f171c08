#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Wine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/build.sh"
vq_build_session
cd "$VQ_BUILD"
# The tests wait on windows, peers and Wine more than they compute: on a
# machine of few cores three times as many run side by side as there are
# cores (on two cores six at once took two thirds of the time of four, and
# kept the cores busy 86 to 90 % of the time instead of 77 %).
cores=${VQ_JOBS:-$(nproc)}
ctest --output-on-failure -j "${VQ_TEST_JOBS:-$(( cores < 8 ? cores * 3 : cores ))}" "$@"
