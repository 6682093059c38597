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
echo "installed program runs DIR.TWL and the examples by name"
