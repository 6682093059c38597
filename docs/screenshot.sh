#!/bin/sh
# Makes the pictures of the desktop program for the documentation: runs DIR.TWL over a
# small sample tree in tarnwell-gui under a virtual X server, and saves the main dialog,
# the console window and the help window as PNG files beside this script.
#   docs/screenshot.sh [path/to/tarnwell-gui]
# Needs xvfb-run (Debian package xvfb, with xauth).
set -eu

docs=$(cd "$(dirname "$0")" && pwd)
program=${1:-$docs/../build/tarnwell-gui}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sample tree with fixed times, so that the listing reads the same every time.
mkdir -p "$work/samples/letters" "$work/samples/photos"
printf 'Shopping: bread, milk\n' > "$work/samples/notes.txt"
printf 'Dear Ann,\nthank you for the books.\n' > "$work/samples/letters/ann.txt"
printf 'Dear Bob,\nsee you on Friday.\n' > "$work/samples/letters/bob.txt"
head -c 48213 /dev/zero > "$work/samples/photos/harbour.jpg"
head -c 1022 /dev/zero > "$work/samples/photos/index.dat"
touch -d '2024-03-05 09:30' "$work/samples/notes.txt"
touch -d '2023-11-20 17:02' "$work/samples/letters/ann.txt" "$work/samples/letters/bob.txt"
touch -d '2024-06-01 12:00' "$work/samples/photos/harbour.jpg" "$work/samples/photos/index.dat"

cd "$work"
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --screenshot "$docs" DIR.TWL samples /R
ls -l "$docs"/main_dialog.png "$docs"/console_window.png "$docs"/help_window.png
