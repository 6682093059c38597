#!/usr/bin/env bash
# Builds a tree of empty files for the benchmarks, unless it is already there:
#   bench/make_tree.sh DIR FILES
# 100 files per directory, 100 directories per parent, names of varying length.
set -euo pipefail

tree=$1
files=$2
if [[ -f $tree.complete ]]; then exit 0; fi
rm -rf "$tree"
mkdir -p "$tree"
python3 - "$tree" "$files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for index in range(count):
    directory = index // 100
    path = os.path.join(root, "group%03d" % (directory // 100), "dir%05d" % directory)
    if index % 100 == 0:
        os.makedirs(path, exist_ok=True)
    name = "file%07d%s.%s" % (index, "x" * (index % 7), ("txt", "c", "log", "dat")[index % 4])
    open(os.path.join(path, name), "w").close()
PY
touch "$tree.complete"
