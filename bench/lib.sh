#!/usr/bin/env bash
# Helpers of the scripts that time whole runs against other interpreters; sourced, not run.
set -euo pipefail

bench_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The program to measure: $TARNWELL when set, otherwise the release build in build-rel
# (configured without tests and without the desktop program), built here first. The
# build's own messages go to standard error; the program's path is printed.
release_program() {
  if [[ -n ${TARNWELL:-} ]]; then
    readlink -f "$TARNWELL"
    return
  fi
  local build=$bench_repo/build-rel
  cmake -S "$bench_repo" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTARNWELL_TESTS=OFF -DTARNWELL_GUI=OFF >&2
  cmake --build "$build" --target tarnwell --parallel 4 >&2
  echo "$build/tarnwell"
}

# One line that says what was measured and when: the engine's commit (and whether src/
# differs from it), the date, the load of the machine and its processors.
describe_run() {
  local commit
  commit=$(git -C "$bench_repo" rev-parse --short HEAD 2>/dev/null || echo unknown)
  if ! git -C "$bench_repo" diff --quiet HEAD -- src 2>/dev/null; then
    commit="$commit with changes to src/"
  fi
  echo "engine $commit, $(date '+%Y-%m-%d %H:%M'), load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(nproc) processors"
}
