#!/usr/bin/env bash
# Fuzzes the command language for a while:
#   fuzz/run.sh [--target NAME] [--runs N] MINUTES [WORKERS]
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) into build-fuzz/,
# then fuzzes for MINUTES minutes in WORKERS processes (default 4) from the checked-in
# corpus with the language's dictionary. NAME chooses the target: run (the default:
# each input checked and run), ways (run with plans and by reading alone, compared) or
# check (checked, then run, held to what the check promises). With --runs the session
# ends after N inputs in all, each worker running its share (libFuzzer counts the inputs
# of the corpus that a worker reads at its start among them), or at MINUTES, whichever
# comes first. New inputs collect in build-fuzz/corpus (corpus-ways, corpus-check for the
# others), which the workers share; crashes, leaks, timeouts and broken promises are
# written to fuzz/findings/ (named ways-... and check-... for the others; check in the
# reproducers there, never into the corpus). Each worker logs to
# build-fuzz/logs-NAME-TIME/worker-N.log; the sum of their runs is shown at the end.
# Needs clang and libclang-rt-14-dev. fuzz/README.md says why the options are what they are.
set -euo pipefail

target=run
total=0
while [ $# -gt 0 ]; do
  case $1 in
    --target) target=${2:?}; shift 2 ;;
    --runs) total=${2:?}; shift 2 ;;
    *) break ;;
  esac
done
minutes=${1:?usage: fuzz/run.sh [--target run|ways|check] [--runs N] MINUTES [WORKERS]}
workers=${2:-4}
case $target in
  run) program=tarnwell_fuzz ;;
  ways) program=tarnwell_fuzz_ways ;;
  check) program=tarnwell_fuzz_check ;;
  *) echo "unknown target $target (run, ways or check)" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build-fuzz

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNWELL_FUZZ=ON -DTARNWELL_TESTS=OFF -DTARNWELL_BENCHMARKS=OFF -DTARNWELL_GUI=OFF >/dev/null
cmake --build "$build" -j 4 --target "$program"

# Allocation and free stacks of eight frames in a report, not thirty: recording them was
# a tenth of the time. A finding replays with full stacks (fuzz/findings/README.md).
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}

corpus=$build/corpus
prefix=$here/findings/
[ "$target" = run ] || { corpus=$build/corpus-$target; prefix=$here/findings/$target-; }
mkdir -p "$corpus" "$here/findings"
logs=$build/logs-$target-$(date +%Y%m%d-%H%M%S)
mkdir -p "$logs"
touch "$logs/start"
deadline=$((SECONDS + minutes * 60))

# The inputs a worker's log says it has run.
ranIn() {
  awk '/^stat::number_of_executed_units:/ { runs += $2 } END { print runs + 0 }' "$1"
}

# One worker: libFuzzer in this process, taking up the others' new inputs from the shared
# corpus every second. A finding ends the process; the worker starts it again until the
# time is up or, with --runs, its share of the inputs has run.
work() {
  local log=$logs/worker-$1.log left share=0 runs=()
  [ "$total" -gt 0 ] && share=$(((total + workers - 1) / workers))
  touch "$log"
  while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ]; do
    if [ "$share" -gt 0 ]; then
      runs=(-runs=$((share - $(ranIn "$log"))))
      [ "${runs[0]#-runs=}" -gt 0 ] || break
    fi
    "$build/fuzz/$program" -max_total_time="$left" "${runs[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -dict="$here/tarnwell.dict" -artifact_prefix="$prefix" -print_final_stats=1 \
      "$corpus" "$here/corpus" >>"$log" 2>&1 || echo "worker $1: finding, see $log" >&2
  done
}

for worker in $(seq "$workers"); do work "$worker" & done
wait
cat "$logs"/worker-*.log | awk '
  /^stat::number_of_executed_units:/ { runs += $2 }
  /^stat::average_exec_per_sec:/ { rates += $2; processes++ }
  END { printf "%d runs in %d processes, %.0f runs a second per process on average\n", runs, processes, rates / (processes ? processes : 1) }'
# The findings of this target made since the session began (another target's session may
# write beside them).
if [ "$target" = run ]; then
  found=$(find "$here/findings" -type f ! -name README.md ! -name 'ways-*' ! -name 'check-*' -newer "$logs/start" | sort)
else
  found=$(find "$here/findings" -type f -name "$target-*" -newer "$logs/start" | sort)
fi
echo "findings: ${found:-none}"
