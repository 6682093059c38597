#!/usr/bin/env bash
# Fuzzes the command language for a while:
#   fuzz/run.sh MINUTES [WORKERS]
# Builds the libFuzzer target with clang (AddressSanitizer and UBSan) into build-fuzz/,
# then fuzzes for MINUTES minutes in WORKERS processes (default 4) from the checked-in
# corpus with the language's dictionary. New inputs collect in build-fuzz/corpus; crashes,
# leaks and inputs that time out are written to fuzz/findings/ (check in the reproducers
# there, never into the corpus). Needs clang and libclang-rt-14-dev. fuzz/README.md says
# why the options are what they are and how fast it runs.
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
"$build/fuzz/tarnwell_fuzz" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -dict="$here/tarnwell.dict" -artifact_prefix="$here/findings/" -print_final_stats=1 \
  "$build/corpus" "$here/corpus"
