#!/usr/bin/env bash
# Sets up, builds and runs Tarnwell on Debian 12.
#   ./build.sh run [ENTRY ...]   build, install into ./install, run DIR.TWL over the
#                                current directory (or the entries given)
#   ./build.sh test              build and run every test, then again with
#                                AddressSanitizer and UndefinedBehaviorSanitizer
# TARNWELL_JOBS=N builds with N parallel jobs (default: one per processor).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
packages=(cmake g++ clang libclang-rt-14-dev make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  pkg-config groff-base man-db vim desktop-file-utils libxml2-utils shared-mime-info
  bash-completion zsh fish dpkg-dev file python3 nlohmann-json3-dev)
jobs=${TARNWELL_JOBS:-$(nproc 2>/dev/null || echo 2)}

install_packages() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Tarnwell needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

configure_and_build() {
  local directory=$1
  shift
  cmake -S "$top" -B "$directory" "$@" >/dev/null
  cmake --build "$directory" -j "$jobs"
}

run_main_job() {
  configure_and_build "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF \
    -DTARNWELL_BENCHMARKS=OFF
  cmake --install "$top/build-release" --prefix "$top/install" >/dev/null
  "$top/install/bin/tarnwell" DIR.TWL "$@"
}

run_tests() {
  configure_and_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  local status=0
  (cd "$top/build" && ctest --output-on-failure -j "$jobs") || status=1
  configure_and_build "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTARNWELL_SANITIZE=ON \
    -DTARNWELL_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER=clang++
  (cd "$top/build-sanitize" && ctest --output-on-failure -j "$jobs") || status=1
  return $status
}

case "${1:-}" in
  run) shift; install_packages; run_main_job "$@" ;;
  test) install_packages; run_tests ;;
  *) echo "usage: $0 run [ENTRY ...] | test" >&2; exit 2 ;;
esac
