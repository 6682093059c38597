#!/usr/bin/env bash
# The installed completion of one shell: options before the first operand (and each
# program's own), the argument of an option, command files from the current, the
# program's and the data directory without regard to case, then files and directories,
# and /R after an entry. bash runs its completion function; zsh and fish complete the
# lines as they do at the prompt (zsh in a pseudo-terminal).
#   completion.sh BUILD_DIRECTORY bash|zsh|fish
set -euo pipefail
export LC_ALL=C
build=$1
shell=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ $shell == bash ]] || command -v "$shell" >/dev/null || { echo "SKIP: $shell is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
share=$work/prefix/share
case $shell in
  bash) script=$share/bash-completion/completions/tarnwell ;;
  zsh) script=$share/zsh/vendor-completions/_tarnwell ;;
  fish) script=$share/fish/vendor_completions.d/tarnwell.fish ;;
esac
[[ -f $script ]] || { echo "no $shell completion installed at ${script#"$work/prefix/"}"; exit 1; }

bin=$work/prefix/bin
export PATH=$bin:$PATH
echo 'PROCEDURE processFile ENDPROC' >"$bin/beside.twl"
mkdir -p "$work/here/sub" "$work/here/letters"
cd "$work/here"
touch local.twl OTHER.TWL notes.txt list.txt sub/deep.twl

# The words bash gives a completion function for a line, into COMP_WORDS: blanks
# outside quotes part them, the quotes stay, and an "=" outside quotes is a word of its
# own, as COMP_WORDBREAKS makes it; a blank at the end begins an empty word.
split_words() {
  local line=$1 quote="" word="" character index
  COMP_WORDS=()
  for ((index = 0; index < ${#line}; index++)); do
    character=${line:index:1}
    if [[ -n $quote ]]; then
      word+=$character
      [[ $character == "$quote" ]] && quote=""
    elif [[ $character == [\"\'] ]]; then
      word+=$character
      quote=$character
    elif [[ $character == [\ =] ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      [[ $character == = ]] && COMP_WORDS+=("=")
      word=""
    else
      word+=$character
    fi
  done
  if [[ -n $word || $line == *" " ]]; then COMP_WORDS+=("$word"); fi
}

# The completions of each line given (the last word the one being completed), one
# line each: the candidates sorted, directories without their trailing "/", an
# argument after "=" without its option (which fish puts before it).
complete_lines() {
  case $shell in
    bash)
      local line
      for line in "$@"; do
        split_words "$line"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        # As at the prompt: without errexit, which a compgen that finds nothing would trip.
        _tarnwell || true
        printf '%s\n' "${COMPREPLY[@]}" | sed 's|/$||' | sort | paste -sd ' ' -
      done ;;
    zsh)
      local found
      zsh -f "$here/zsh_complete.zsh" "${script%/*}" "$@" | while read -ra found; do
        printf '%s\n' "${found[@]}" | sed 's|/$||' | sort -u | paste -sd ' ' -
      done ;;
    fish)
      fish --no-config -c "set -p fish_complete_path ${script%/*}
        for line in \$argv
          echo (complete -C \$line | string split -f1 \t | string replace -r '^--[^=]*=' '' |
            string replace -r '/\$' '' | sort | string join ' ')
        end" "$@" ;;
  esac
}
# shellcheck source=/dev/null
[[ $shell == bash ]] && source "$script"

commandFiles="DIR.TWL OTHER.TWL beside.twl cleanbak.twl largest.twl letters linecount.twl local.twl older.twl sub"
options="--begin --check --dry-run --end --execute --files-from --gui --help --list-words --lsp --null --quiet --trace --version"
entries="OTHER.TWL letters list.txt local.twl notes.txt sub"
guiOptions="--dry-run --help --quiet --screenshot --version"
# What each shell offers, then the line completed.
cases=(
  "--list-words|tarnwell --li"
  "$options|tarnwell --"
  "$guiOptions|tarnwell-gui --"
  "--screenshot|tarnwell-gui --scr"
  "$commandFiles|tarnwell "
  "DIR.TWL|tarnwell d"
  "OTHER.TWL older.twl|tarnwell o"
  "largest.twl letters linecount.twl local.twl|tarnwell l"
  "sub/deep.twl|tarnwell sub/"
  "sub/deep.twl|tarnwell sub/DE"
  "largest.twl letters linecount.twl local.twl|tarnwell --gui l"
  "largest.twl letters linecount.twl local.twl|tarnwell -q -- l"
  "DIR.TWL|tarnwell-gui d"
  "letters sub|tarnwell-gui --screenshot "
  "DIR.TWL|tarnwell-gui --screenshot letters d"
  "|tarnwell largest -"
  "letters list.txt local.twl|tarnwell largest l"
  "$entries|tarnwell largest "
  "/R $entries|tarnwell largest sub "
  "letters list.txt local.twl|tarnwell largest sub l"
  "/R|tarnwell largest sub /R"
  "letters list.txt local.twl|tarnwell largest sub /R l"
  # Code is not completed, and after it every operand is an entry; the list of
  # --files-from is completed as a file, and the command file still follows it.
  "|tarnwell -e "
  "|tarnwell -qe "
  "|tarnwell --end 'WRITELN(1)' --begin "
  "--check|tarnwell -e 'n := 1' --ch"
  "$entries|tarnwell -e 'WRITELN(1)' "
  "$entries|tarnwell -e'WRITELN(1)' "
  "$entries|tarnwell --execute='WRITELN(1)' "
  "$entries|tarnwell -qe 'WRITELN(1)' -- "
  "/R $entries|tarnwell -e 'WRITELN(1)' sub "
  "letters list.txt local.twl|tarnwell --files-from l"
  "letters list.txt local.twl|tarnwell --files-from=l"
  "largest.twl letters linecount.twl local.twl|tarnwell --files-from list.txt l"
)
# zsh shows the candidates of a path without their directory; bash alone offers "--"
# with the options, and takes -h and -q as words of their own.
[[ $shell == zsh ]] && cases[8]="deep.twl|tarnwell sub/" cases[9]="deep.twl|tarnwell sub/DE"
if [[ $shell == bash ]]; then
  cases[1]="-- $options -0 -V -e -h -q|tarnwell -"
  cases[2]="$guiOptions -V -h -q|tarnwell-gui -"
  cases+=("|tarnwell largest sub /R /R")
fi

lines=()
for entry in "${cases[@]}"; do lines+=("${entry#*|}"); done
mapfile -t results < <(complete_lines "${lines[@]}")
status=0
for index in "${!cases[@]}"; do
  expected=${cases[index]%%|*}
  if [[ ${results[index]-} != "$expected" ]]; then
    echo "$shell: ${lines[index]}<TAB>: got '${results[index]-}', expected '$expected'"
    status=1
  fi
done
# "/" and "/r" begin absolute paths too.
if [[ $shell == bash ]]; then
  for start in / /r; do
    offered=" $(complete_lines "tarnwell largest sub $start") "
    [[ $offered == *" /R "* && $offered == *" ${start}"[a-z]* ]] ||
      { echo "tarnwell largest sub $start<TAB>: got '$offered', expected /R and paths"; status=1; }
  done
fi
[[ $status -eq 0 ]] && echo "$shell completion offers options, command files, entries and /R"
exit $status
