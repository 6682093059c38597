#!/usr/bin/env bash
# Builds a tree of files for the benchmarks, unless it is already there:
#   bench/make_tree.sh DIR FILES [sized]
# 100 files per directory, 100 directories per parent, names of varying length.
# Plain, the files are empty and have four extensions. With `sized`, each file has a size
# below 100,003 bytes, no two alike up to 100,003 files (sparse, so the tree takes no room),
# and one of eight extensions, some names having none and some two (`.tar.gz`), for command
# files that sum sizes per extension.
set -euo pipefail

tree=$1
files=$2
kind=${3:-plain}
if [[ -f $tree.complete ]]; then exit 0; fi
rm -rf "$tree"
mkdir -p "$tree"
python3 - "$tree" "$files" "$kind" <<'PY'
import os, sys
root, count, sized = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "sized"
plain_endings = (".txt", ".c", ".log", ".dat")
sized_endings = (".txt", ".c", ".h", ".log", ".dat", ".md", "", ".tar.gz", ".txt", ".c", ".BAK")
for index in range(count):
    directory = index // 100
    path = os.path.join(root, "group%03d" % (directory // 100), "dir%05d" % directory)
    if index % 100 == 0:
        os.makedirs(path, exist_ok=True)
    endings = sized_endings if sized else plain_endings
    name = "file%07d%s%s" % (index, "x" * (index % 7), endings[index % len(endings)])
    with open(os.path.join(path, name), "w") as file:
        if sized:
            file.truncate(index * 7919 % 100003)
PY
touch "$tree.complete"
