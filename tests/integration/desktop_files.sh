#!/usr/bin/env bash
# The desktop entry, the MIME type and the icon: valid for their tools, and agreeing
# with one another, so that a file manager offers to open command files in the dialog.
#   desktop_files.sh SOURCE_DIRECTORY
set -euo pipefail
desktop=$1/desktop
for tool in desktop-file-validate xmllint update-mime-database; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
status=0
problems=$(desktop-file-validate "$desktop/tarnwell-gui.desktop" 2>&1) && [[ -z $problems ]] ||
  { echo "tarnwell-gui.desktop: $problems"; status=1; }
xmllint --noout "$desktop/tarnwell.xml" "$desktop/tarnwell.svg" || status=1

# The type as a MIME database built from the package alone knows it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$desktop/tarnwell.xml" "$work/mime/packages/"
XDG_DATA_HOME=$work XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>"$work/warnings" || status=1
[[ ! -s $work/warnings ]] || { echo "update-mime-database:"; cat "$work/warnings"; status=1; }
type=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$desktop/tarnwell.xml")
grep -qx "$type:\*\.twl" <(cut -d: -f2- "$work/mime/globs2") || { echo "no glob *.twl for $type"; status=1; }
grep -qx "$type text/plain" "$work/mime/subclasses" || { echo "$type is no text/plain"; status=1; }

# The entry opens that type, runs the dialog with the file, and names the icon.
entry() { sed -n "s/^$1=//p" "$desktop/tarnwell-gui.desktop"; }
[[ ";$(entry MimeType)" == *";$type;"* ]] || { echo "MimeType= does not name $type"; status=1; }
[[ $(entry Exec) == "tarnwell-gui %f" ]] || { echo "Exec= is '$(entry Exec)'"; status=1; }
[[ -f $desktop/$(entry Icon).svg ]] || { echo "Icon=$(entry Icon) is not the shipped icon"; status=1; }
[[ $status -eq 0 ]] && echo "desktop entry, MIME type and icon are valid and agree"
exit $status
