#!/usr/bin/env bash
# Fuzzes the command language for a while:
#   fuzz/run.sh MINUTES [WORKERS]
# Builds the libFuzzer target with clang (AddressSanitizer and UBSan) into build-fuzz/,
# then fuzzes for MINUTES minutes in WORKERS processes (default 4) from the checked-in
# corpus with the language's dictionary. New inputs collect in build-fuzz/corpus, which
# the workers share; crashes, leaks and inputs that time out are written to
# fuzz/findings/ (check in the reproducers there, never into the corpus). Each worker
# logs to build-fuzz/logs-TIME/worker-N.log; the sum of their runs is shown at the end. Needs clang
# and libclang-rt-14-dev. fuzz/README.md says why the options are what they are.
set -euo pipefail

minutes=${1:?usage: fuzz/run.sh MINUTES [WORKERS]}
workers=${2:-4}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build-fuzz

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNWELL_FUZZ=ON -DTARNWELL_TESTS=OFF -DTARNWELL_BENCHMARKS=OFF -DTARNWELL_GUI=OFF >/dev/null
cmake --build "$build" -j 4 --target tarnwell_fuzz

# Allocation and free stacks of eight frames in a report, not thirty: recording them was
# a tenth of the time. A finding replays with full stacks (fuzz/findings/README.md).
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}

mkdir -p "$build/corpus" "$here/findings"
logs=$build/logs-$(date +%Y%m%d-%H%M%S)
mkdir -p "$logs"
touch "$logs/start"
deadline=$((SECONDS + minutes * 60))

# One worker: libFuzzer in this process, taking up the others' new inputs from the shared
# corpus every second. A finding ends the process; the worker starts it again until the
# time is up.
work() {
  local log=$logs/worker-$1.log left
  while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ]; do
    "$build/fuzz/tarnwell_fuzz" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -dict="$here/tarnwell.dict" -artifact_prefix="$here/findings/" -print_final_stats=1 \
      "$build/corpus" "$here/corpus" >>"$log" 2>&1 || echo "worker $1: finding, see $log" >&2
  done
}

for worker in $(seq "$workers"); do work "$worker" & done
wait
cat "$logs"/worker-*.log | awk '
  /^stat::number_of_executed_units:/ { runs += $2 }
  /^stat::average_exec_per_sec:/ { rates += $2; processes++ }
  END { printf "%d runs in %d processes, %.0f runs a second per process on average\n", runs, processes, rates / (processes ? processes : 1) }'
found=$(find "$here/findings" -type f ! -name README.md -newer "$logs/start" | sort)
echo "findings: ${found:-none}"
