#!/usr/bin/env bash
# Times the workloads of bench/workloads/ in tarnwell and in CPython, interleaved in one
# run, and prints each one's median times and the ratio tarnwell/python (below 1.00:
# tarnwell is faster), checking that both wrote the same output.
#
#   bench/workloads.sh [ROUNDS]        ROUNDS timed rounds after one warm-up (default
#                                      $ROUNDS, else 7)
#
# TARNWELL: the program to measure (default: the release build in build-rel, built first).
# FILES: files of the tree that the per-file workload walks (default 100000); the tree is
# made once by make_tree.sh under ${BENCH_WORK:-/tmp}/tarnwell-bench-sized-FILES and kept.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"

rounds=${1:-${ROUNDS:-7}}
files=${FILES:-100000}
python=/usr/bin/python3; [[ -x $python ]] || python=$(command -v python3)
work=${BENCH_WORK:-/tmp}/tarnwell-bench-sized-$files
mkdir -p "$work/empty"
"$here/make_tree.sh" "$work/tree" "$files" sized

tarnwell=$(release_program)
describe_run
echo "$rounds rounds, $("$python" --version)"
exec "$python" "$here/workloads/interleave.py" "$tarnwell" "$python" "$here/workloads" \
  "$work" "$files" "$rounds"
