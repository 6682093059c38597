#!/usr/bin/env bash
# Times the workloads of bench/workloads/ in tarnwell, in CPython and in Lua 5.4,
# interleaved in one run, and prints each one's median times and the ratios
# tarnwell/python and tarnwell/lua (below 1.00: tarnwell is faster) against their
# targets, checking that all wrote the same output.
#
#   bench/workloads.sh [ROUNDS]        ROUNDS timed rounds after one warm-up (default
#                                      $ROUNDS, else 7)
#
# TARNWELL: the program to measure (default: the release build in build-rel, built first).
# FILES: files of the tree that the per-file workload walks (default 100000); the tree is
# made once by make_tree.sh under ${BENCH_WORK:-/tmp}/tarnwell-bench-sized-FILES and kept.
# TEXTFILES: text files of the tree that the per-file reading goes through (default 1000),
# made once under ${BENCH_WORK:-/tmp}/tarnwell-bench-text-TEXTFILES.
# Needs python3 and lua5.4 (apt-get install lua5.4).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"

rounds=${1:-${ROUNDS:-7}}
files=${FILES:-100000}
text_files=${TEXTFILES:-1000}
python=/usr/bin/python3; [[ -x $python ]] || python=$(command -v python3)
lua=$(command -v lua5.4) || { echo "workloads.sh: lua5.4 is missing (apt-get install lua5.4)" >&2; exit 2; }
work=${BENCH_WORK:-/tmp}/tarnwell-bench-sized-$files
text_work=${BENCH_WORK:-/tmp}/tarnwell-bench-text-$text_files
mkdir -p "$work/empty"
"$here/make_tree.sh" "$work/tree" "$files" sized
"$here/make_tree.sh" "$text_work/tree" "$text_files" text

tarnwell=$(release_program)
describe_run
echo "$rounds rounds, $("$python" --version), $("$lua" -v)"
exec "$python" "$here/workloads/interleave.py" "$tarnwell" "$python" "$lua" "$here/workloads" \
  "$work" "$work/tree" "$text_work/tree" "$rounds"
