# Completes lines as zsh does at its prompt, in a pseudo-terminal, and prints the
# candidates of each, sorted, one line each. compadd is wrapped to note every candidate
# that matched what was typed.
#   zsh -f zsh_complete.zsh COMPLETION_DIRECTORY LINE ...
zmodload zsh/zpty
completions=$1
shift
zpty shell zsh -f -i
zpty -w shell "PS1=''; fpath=($completions \$fpath); autoload -U compinit; compinit -u -D"
zpty -w shell 'typeset -ga hits
compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a matched
  builtin compadd -A matched "$@"
  hits+=($matched)
  builtin compadd "$@"
}
# The marker is split in the source, so that the echo of this line does not end a read.
report() { print -r -- "<""<${(j: :)${(ou)hits}}>"">"; hits=(); compstate[insert]=""; compstate[list]="" }
completeAndReport() { comppostfuncs=(report); zle complete-word }
zle -N completeAndReport
bindkey "^I" completeAndReport'
for line in "$@"; do
  zpty -w -n shell "$line"$'\t'
  zpty -r shell output '*>>*'
  print -r -- "${${output##*<<}%%>>*}"
  zpty -w -n shell $'\C-u'
done
zpty -d shell
