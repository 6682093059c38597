#!/usr/bin/env bash
# The installed program finds its shipped command files from any directory, whatever
# prefix it was installed under.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
touch one.txt
output=$("$work/prefix/bin/tarnwell")
[[ $output == "Collected 1 files to process."* ]] || { echo "DIR.TWL: $output"; exit 1; }
output=$("$work/prefix/bin/tarnwell" largest)
[[ $output == *"one.txt"* ]] || { echo "largest: $output"; exit 1; }
# Code on the command line, a command file from standard input, entries from a list,
# and exit status 1 for an entry that names nothing.
output=$(printf 'one.txt\n' | "$work/prefix/bin/tarnwell" -q --files-from - -e 'WRITELN(CURRENTNAMEEXT)')
[[ $output == one.txt ]] || { echo "-e with --files-from: $output"; exit 1; }
output=$("$work/prefix/bin/tarnwell" -q - . <"$work/prefix/share/tarnwell/largest.twl")
[[ $output == *"one.txt"* ]] || { echo "- as the command file: $output"; exit 1; }
status=0
"$work/prefix/bin/tarnwell" -q largest gone 2>/dev/null >/dev/null || status=$?
[[ $status -eq 1 ]] || { echo "an entry that names nothing: exit status $status"; exit 1; }
echo "installed program runs DIR.TWL and the examples by name, code given and lists of entries"
