#!/usr/bin/env bash
# `cpack -G DEB` packs the programs, the shipped command files, the help and everything
# that makes Tarnwell at home on the system, under /usr, with the package's fields;
# the packed program runs.
#   debian_package.sh BUILD_DIRECTORY WITH_GUI VERSION
set -euo pipefail
build=$1
withGui=$2
version=$3
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
package=$(find "$work" -maxdepth 1 -name 'tarnwell_*.deb')
[[ -n $package ]] || { echo "no package made"; cat "$work/log"; exit 1; }
contents=$(dpkg-deb -c "$package" | awk '{print $6}')

expected=(
  ./usr/bin/tarnwell
  ./usr/share/man/man1/tarnwell.1.gz
  ./usr/share/bash-completion/completions/tarnwell
  ./usr/share/zsh/vendor-completions/_tarnwell
  ./usr/share/fish/vendor_completions.d/tarnwell.fish
  ./usr/share/tarnwell/DIR.TWL
  ./usr/share/tarnwell/largest.twl
  ./usr/share/vim/vimfiles/syntax/twl.vim
  ./usr/share/vim/vimfiles/ftdetect/twl.vim
  ./usr/share/tarnwell/editors/textmate/twl.tmLanguage.json
  ./usr/share/mime/packages/tarnwell.xml
)
if [[ $withGui == ON ]]; then
  expected+=(
    ./usr/bin/tarnwell-gui
    ./usr/share/man/man1/tarnwell-gui.1.gz
    ./usr/share/bash-completion/completions/tarnwell-gui
    ./usr/share/fish/vendor_completions.d/tarnwell-gui.fish
    ./usr/share/applications/tarnwell-gui.desktop
    ./usr/share/icons/hicolor/scalable/apps/tarnwell.svg
    ./usr/share/doc/tarnwell/index.html
    ./usr/share/doc/tarnwell/language.html
  )
fi
status=0
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || { echo "the package lacks $path"; status=1; }
done
field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == tarnwell ]] || { echo "Package: $(field Package)"; status=1; }
[[ $(field Version) == "$version" ]] ||
  { echo "Version: $(field Version)"; status=1; }
[[ $(field Section) == utils ]] || { echo "Section: $(field Section)"; status=1; }
[[ -n $(field Maintainer) ]] || { echo "no Maintainer"; status=1; }
[[ $(field Depends) == *libc6* ]] || { echo "Depends: $(field Depends)"; status=1; }

dpkg-deb -x "$package" "$work/root"
# Depends names the package of every shared library that a packed program links itself:
# the list differs with the programs built and with how each links the C++ library.
depends=" $(field Depends | tr ',' ' ') "
for program in "$work"/root/usr/bin/*; do
  for library in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(ldd "$program" | awk -v name="$library" '$1 == name && $3 ~ /^\// {print $3}')
    [[ -n $path ]] || continue
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) || continue
    owner=${owner%%:*}
    [[ $depends == *" $owner "* ]] ||
      { echo "Depends lacks $owner, whose $library $(basename "$program") links: $(field Depends)"; status=1; }
  done
done

# The packed program, unpacked anywhere, finds its command files beside its bin/.
mkdir "$work/empty"
output=$(cd "$work/empty" && "$work/root/usr/bin/tarnwell" 2>&1) || true
[[ $output == "Collected 0 files to process."* ]] || { echo "packed tarnwell: $output"; status=1; }
# vim finds the packed files in share/vim/vimfiles, a directory of its runtimepath on
# Debian: a command file is highlighted without copying anything.
vim=$(command -v vim.basic || command -v vim || true)
if [[ -n $vim ]]; then
  highlighted=$(cd "$work/empty" && "$vim" -es -N -u NONE -i NONE \
    --cmd "set rtp^=$work/root/usr/share/vim/vimfiles" --cmd "filetype on" --cmd "syntax on" \
    -c 'call writefile([&filetype . " " . get(b:, "current_syntax", "")], "result")' -c 'qa!' DIR.TWL </dev/null; cat "$work/empty/result" 2>/dev/null) || true
  [[ $highlighted == "twl twl" ]] || { echo "packed vim files: filetype and syntax '$highlighted'"; status=1; }
fi
[[ $status -eq 0 ]] && echo "the package holds $(wc -l <<<"$contents") paths, the expected ones among them"
exit $status
