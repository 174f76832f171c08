#!/usr/bin/env bash
# Installs what is missing, builds, runs every benchmark program of the
# program folder under Wine and prints one table of their figures. Not part
# of the tests.
#   tools/bench.sh [NAME...]     only the named benchmarks (e.g. sci_bench)
# Each program's output is kept in build/bench/NAME.txt.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/build.sh"
vq_build_session
# The benchmark programs are not part of the suite's build.
cmake --build "$VQ_BUILD" --target vq_benchmarks -j "${VQ_JOBS:-$(nproc)}"

# The arguments of this run, where a program's defaults would take many
# minutes or much memory; every other benchmark runs with its defaults.
bench_args() {
  case $1 in
    linkwire_bench) echo 20 ;;          # requests of each kind
    linkwire_limits_bench) echo 64 ;;   # megabytes
    scm_runner_bench) echo 16 ;;        # megabytes of output
    tkgrid_bench) echo 2000 ;;          # items (the list box baseline grows with the square)
    # The database file, the rows and the baseline Python's sqlite3 wrote.
    cradlow_bench) echo "Z:$out/cradlow_bench.db 100000 Z:$out/cradlow_baseline.txt" ;;
    qzscript_bench) echo qzscript_node.txt qzscript_jitless.txt ;;  # node's times of the same scripts
    *) ;;
  esac
}

# What a benchmark needs before it runs: its baseline measured by another
# program on the same work (Python's sqlite3, node).
bench_prepare() {
  case $1 in
    cradlow_bench)
      rm -f "$out/cradlow_bench.db" "$out/cradlow_baseline.txt"
      python3 "$repo/benchmarks/cradlow_baseline.py" "$out/cradlow_bench.db" 100000 "$out/cradlow_baseline.txt" ;;
    qzscript_bench)
      # The same scripts in node (the file is missing without node).
      # The same scripts in node, with its compiler and as an interpreter
      # only (the files are missing without node).
      rm -f "$VQ_BUILD/bin/qzscript_node.txt" "$VQ_BUILD/bin/qzscript_jitless.txt"
      if command -v node >/dev/null; then
        node "$repo/benchmarks/qzscript_bench_node.js" >"$VQ_BUILD/bin/qzscript_node.txt" 2>&1 || true
        node --jitless "$repo/benchmarks/qzscript_bench_node.js" >"$VQ_BUILD/bin/qzscript_jitless.txt" 2>&1 || true
      fi ;;
    *) ;;
  esac
}

out="$VQ_BUILD/bench"
mkdir -p "$out"
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for exe in "$VQ_BUILD"/bin/*bench*.exe; do
    [ -e "$exe" ] && names+=("$(basename "$exe" .exe)")
  done
fi
cd "$VQ_BUILD/bin"
# The machine's load while the benchmarks run: one line of /proc/loadavg
# every 5 s (and one at the start), for the table, and the CPU times of
# /proc/stat, whose "steal" is the time a virtual machine's host kept its
# CPUs (the load average does not show it). The sampler ends with this
# script, however it ends; so does the probe, which times a fixed piece of
# work every 2 s (a processor running at part speed, which neither shows).
: >"$out/loadavg.txt"
: >"$out/cpustat.txt"
sample_load() {
  while kill -0 $$ 2>/dev/null; do
    cat /proc/loadavg >>"$out/loadavg.txt" 2>/dev/null
    grep '^cpu ' /proc/stat >>"$out/cpustat.txt" 2>/dev/null
    sleep 5
  done
}
sample_load &
sampler=$!
: >"$out/probe.txt"
python3 "$repo/tools/bench_probe.py" "$out/probe.txt" $$ &
probe=$!
for name in "${names[@]}"; do
  [ -f "$name.exe" ] || { echo "bench: $name.exe is not in the program folder" >&2; echo 127 >"$out/$name.rc"; continue; }
  start=$(date +%s)
  bench_prepare "$name"
  read -r -a args <<<"$(bench_args "$name")"
  rc=0
  timeout "${VQ_BENCH_TIMEOUT:-900}" "$VQ_WINE" "./$name.exe" "${args[@]}" >"$out/$name.txt" 2>&1 </dev/null || rc=$?
  echo "$rc" >"$out/$name.rc"
  echo "bench: $name ${args[*]} (exit $rc, $(( $(date +%s) - start )) s)" >&2
done
kill "$sampler" "$probe" 2>/dev/null || true
wait "$sampler" "$probe" 2>/dev/null || true
cat /proc/loadavg >>"$out/loadavg.txt" 2>/dev/null || true
echo
python3 "$repo/tools/bench_table.py" "$out" "${names[@]}"
