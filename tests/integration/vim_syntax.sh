#!/usr/bin/env bash
# The generated vim syntax gives reserved words, functions, remarks, strings and
# numbers their groups, on the shipped DIR.TWL and on a file of tricky cases.
#   vim_syntax.sh EDITORS_BUILD_DIRECTORY SOURCE_DIRECTORY
set -euo pipefail
editors=$1
source=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
vim=$(command -v vim.basic || command -v vim || true)
features=$([[ -n $vim ]] && "$vim" --version || true)
[[ $features == *+syntax* ]] || { echo "SKIP: no vim with syntax highlighting"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vim" -es -N -u NONE -i NONE --cmd "set rtp^=$editors/vim" \
  --cmd "let g:files = ['$source/resources/DIR.TWL', '$here/highlight.twl']" \
  --cmd "let g:output = '$work/result'" -S "$here/vim_syntax.vim" </dev/null || true
[[ -f $work/result ]] || { echo "vim wrote no result"; exit 1; }
cat "$work/result"
[[ $(cat "$work/result") == passed ]]
