#!/usr/bin/env bash
# Builds a tree of files for the benchmarks, unless it is already there:
#   bench/make_tree.sh DIR FILES [sized|text]
# 100 files per directory, 100 directories per parent, names of varying length.
# Plain, the files are empty and have four extensions. With `sized`, each file has a size
# below 100,003 bytes, no two alike up to 100,003 files (sparse, so the tree takes no room),
# and one of eight extensions, some names having none and some two (`.tar.gz`), for command
# files that sum sizes per extension. With `text`, each file is a `.txt` of 5 to 44 lines
# of words, numbers and blanks (600 bytes on average, lines of at most 60 characters,
# some empty or blank, every line ended by a line feed), for command files that read
# files by lines.
set -euo pipefail

tree=$1
files=$2
kind=${3:-plain}
if [[ -f $tree.complete ]]; then exit 0; fi
rm -rf "$tree"
mkdir -p "$tree"
python3 - "$tree" "$files" "$kind" <<'PY'
import os, sys
root, count, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
plain_endings = (".txt", ".c", ".log", ".dat")
sized_endings = (".txt", ".c", ".h", ".log", ".dat", ".md", "", ".tar.gz", ".txt", ".c", ".BAK")
words = ("the", "file", "of", "tree", "42", "size", "a", "read", "1024", "line", "v2",
         "count", "and", "7", "directory", "name", "x", "2026", "walk", "to")

def text(index):
    lines = []
    for line in range(5 + index % 40):
        count = (index * 7 + line * 3) % 12
        picked = (words[(index * 31 + line * 17 + word * 13) % len(words)] for word in range(count))
        lines.append(" ".join(picked) + " " * (line % 3) + "\n")
    return "".join(lines)

endings = {"plain": plain_endings, "sized": sized_endings, "text": (".txt",)}[kind]
for index in range(count):
    directory = index // 100
    path = os.path.join(root, "group%03d" % (directory // 100), "dir%05d" % directory)
    if index % 100 == 0:
        os.makedirs(path, exist_ok=True)
    name = "file%07d%s%s" % (index, "x" * (index % 7), endings[index % len(endings)])
    with open(os.path.join(path, name), "w") as file:
        if kind == "sized":
            file.truncate(index * 7919 % 100003)
        elif kind == "text":
            file.write(text(index))
PY
touch "$tree.complete"
