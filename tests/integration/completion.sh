#!/usr/bin/env bash
# The installed bash completion: options before the first operand, command files from
# the current, the program's and the data directory, then files and directories, and
# /R after an entry.
#   completion.sh BUILD_DIRECTORY
set -euo pipefail
export LC_ALL=C
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
script=$(find "$work/prefix" -path '*/bash-completion/completions/tarnwell')
[[ -n $script ]] || { echo "no completion installed under bash-completion/completions"; exit 1; }
# shellcheck source=/dev/null
source "$script"

program=$work/prefix/bin/tarnwell
echo 'PROCEDURE processFile ENDPROC' >"$work/prefix/bin/beside.twl"
mkdir -p "$work/here/sub" "$work/here/letters"
cd "$work/here"
touch local.twl OTHER.TWL notes.txt list.txt sub/deep.twl

# The completions of a command line whose last word is the one being completed,
# sorted, one line.
complete_line() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _tarnwell
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ' -
}

status=0
check() {
  local expected=$1
  shift
  local actual
  actual=$(complete_line "$@")
  if [[ $actual != "$expected" ]]; then
    echo "tarnwell $* <TAB>: got '$actual', expected '$expected'"
    status=1
  fi
}

check "--list-words" --li
check "-- --begin --check --dry-run --end --execute --files-from --gui --help --list-words --null --quiet --version -0 -V -e -h -q" -
# The code of -e, --begin and --end is not completed; a list of --files-from is a file.
check "" -e ""
check "" --end "WRITELN(1)" --begin ""
check "letters list.txt local.twl" --files-from l
check "--check" -e "n := 1" --ch
# With code given there is no command file: every operand is an entry.
check "OTHER.TWL letters list.txt local.twl notes.txt sub" -e "WRITELN(1)" ""
check "/R OTHER.TWL letters list.txt local.twl notes.txt sub" -e "WRITELN(1)" sub ""
check "largest.twl letters linecount.twl local.twl" --files-from list.txt l
check "DIR.TWL OTHER.TWL beside.twl cleanbak.twl largest.twl letters linecount.twl local.twl older.twl sub" ""
check "largest.twl letters linecount.twl local.twl" l
check "sub/deep.twl" sub/
check "largest.twl letters linecount.twl local.twl" --gui l
check "largest.twl letters linecount.twl local.twl" -q -- l
check "" largest -
check "letters list.txt local.twl" largest l
check "OTHER.TWL letters list.txt local.twl notes.txt sub" largest ""
check "/R OTHER.TWL letters list.txt local.twl notes.txt sub" largest sub ""
check "letters list.txt local.twl" largest sub l
check "/R" largest sub /R
check "letters list.txt local.twl" largest sub /R l
check "" largest sub /R /R
# "/" and "/r" begin absolute paths too.
for start in / /r; do
  offered=" $(complete_line largest sub "$start") "
  [[ $offered == *" /R "* && $offered == *" ${start}"[a-z]* ]] ||
    { echo "tarnwell largest sub $start <TAB>: got '$offered', expected /R and paths"; status=1; }
done
[[ $status -eq 0 ]] && echo "completion offers options, command files, entries and /R"
exit $status
