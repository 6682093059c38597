#!/usr/bin/env bash
# The manual pages format without a single groff warning, man renders them with their
# sections, and each page documents every option that its program's --help lists.
#   man_pages.sh BUILD_DIRECTORY PROGRAM [DESKTOP_PROGRAM]
set -euo pipefail
build=$1
program=$2
desktopProgram=${3:-}
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
status=0
for page in tarnwell tarnwell-gui; do
  warnings=$(groff -man -Tutf8 -ww -z "$build/man/$page.1" 2>&1)
  [[ -z $warnings ]] || { echo "$page.1: groff warns:"; echo "$warnings"; status=1; }
  rendered=$(MANWIDTH=80 man -l -P cat "$build/man/$page.1.gz" 2>&1) ||
    { echo "$page.1.gz: man fails: $rendered"; status=1; continue; }
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$heading" <<<"$rendered" || { echo "$page.1: no section $heading"; status=1; }
  done
  grep -q "^ *$page \[OPTIONS\] \[COMMANDFILE \[ENTRY \.\.\.\]\]" <<<"$rendered" ||
    { echo "$page.1: no synopsis of $page"; status=1; }
  declare "manual_${page//-/_}=$rendered"
done
# Every option --help lists, long and short, in the page of its program.
documents() {
  local page=$1 helper=$2 option manual
  manual=manual_${page//-/_}
  for option in $("$helper" --help | grep -oE -- '(^|[ ,])--?[a-zA-Z][a-z-]*' | tr -d ' ,' | sort -u); do
    grep -q -- "$option" <<<"${!manual}" || { echo "$page.1 does not document $option"; status=1; }
  done
}
documents tarnwell "$program"
[[ -z $desktopProgram ]] || documents tarnwell-gui "$desktopProgram"
[[ $status -eq 0 ]] && echo "manual pages format cleanly and document every option"
exit $status
