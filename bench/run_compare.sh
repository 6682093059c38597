#!/usr/bin/env bash
# Runs the shared comparison of tarnwell with CPython, Lua and gawk (compare.sh of the
# shared benchmarks: five workloads, interleaved) on the release program.
#
#   bench/run_compare.sh [ROUNDS]      ROUNDS timed rounds after one warm-up (default
#                                      $ROUNDS, else 7)
#
# TARNWELL: the program to measure (default: the release build in build-rel, built first).
# TARNWELL_SHARED_BENCH: the folder of the shared benchmarks (default ../shared/bench
# beside the repository).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"

shared=${TARNWELL_SHARED_BENCH:-$bench_repo/../shared/bench}
if [[ ! -x $shared/compare.sh ]]; then
  echo "run_compare.sh: $shared/compare.sh not found; set TARNWELL_SHARED_BENCH to the" \
    "folder of the shared benchmarks" >&2
  exit 2
fi
tarnwell=$(release_program)
describe_run
"$shared/compare.sh" "$tarnwell" "${1:-${ROUNDS:-7}}"
