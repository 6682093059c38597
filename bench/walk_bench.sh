#!/usr/bin/env bash
# Whole-process benchmark of a run over many files: `tarnwell count.twl DIR /R` with a
# trivial processFile against `find DIR -type f -printf '%s %T@ %p\n'`, timed with
# hyperfine, and the peak memory of both from /usr/bin/time -v. The collection alone is
# timed too: `tarnwell empty.twl DIR /R`, whose processFile is empty.
#
#   bench/walk_bench.sh [FILES] [TARNWELL]
#
# FILES: number of files in the tree (default 100000; 1000000 for the large run).
# TARNWELL: the program (default build-host/tarnwell beside this folder).
# The tree is built once under ${BENCH_WORK:-/tmp}/tarnwell-bench-FILES and kept.
set -euo pipefail

files=${1:-100000}
here=$(cd "$(dirname "$0")" && pwd)
tarnwell=${2:-$here/../build-host/tarnwell}
work=${BENCH_WORK:-/tmp}/tarnwell-bench-$files
tree=$work/tree

"$here/make_tree.sh" "$tree" "$files"

cat > "$work/count.twl" <<'TWL'
{ Counts the files of the pass: the least a command file can do with each file }
PROCEDURE beforeFilePass
  GLOBAL files : LONGINT; ENDVAR
ENDPROC

PROCEDURE processFile
  files := files + 1
ENDPROC

PROCEDURE afterFilePass
  WRITELN(files : 0, ' files')
ENDPROC
TWL

cat > "$work/empty.twl" <<'TWL'
{ Does nothing with each file: what is left is the collection and the pass's calls }
PROCEDURE processFile
ENDPROC
TWL

echo "== $files files: $("$tarnwell" "$work/count.twl" "$tree" /R | tail -1)"
hyperfine --warmup 1 --runs "${RUNS:-5}" \
  -n tarnwell "'$tarnwell' '$work/count.twl' '$tree' /R" \
  -n collection "'$tarnwell' '$work/empty.twl' '$tree' /R" \
  -n find "find '$tree' -type f -printf '%s %T@ %p\n'"

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2 " KiB"}'; }
echo "peak memory tarnwell: $(peak "$tarnwell" "$work/count.twl" "$tree" /R)"
echo "peak memory find:     $(peak find "$tree" -type f -printf '%s %T@ %p\n')"
