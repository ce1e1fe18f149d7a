#!/usr/bin/env bash
# Builds the benchmarks (preset "bench": build/bench, Release) and runs them;
# the output ends with the ratios of the performance targets, measured in
# this run. Arguments go to the benchmark binary, e.g.
#   scripts/bench.sh --benchmark_filter=CheckCall
# The plug-in's files go to a scratch folder in /dev/shm (stable numbers);
# VELKARO_BENCH_DIR=/some/disk/folder measures on a disk instead.
# Exits 2 when a target is missed. The judge's benchmark (velkaro_judge_bench)
# runs after the others and prints its targets the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset bench >/dev/null
cmake --build build/bench -j2 --target velkaro_bench velkaro_judge_bench
echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
status=0
build/bench/bench/velkaro_bench "$@" || status=$?
# The contest judge on a simulated contest of 2,000 logs (a few minutes);
# VELKARO_BENCH_JUDGE=0 leaves it out.
if [ "${VELKARO_BENCH_JUDGE:-1}" != 0 ]; then
  echo
  build/bench/bench/velkaro_judge_bench || { judge=$?; [ "$status" -ne 0 ] || status=$judge; }
fi
exit "$status"
