#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages. Safe to
# run again: it asks apt only for what is missing, then checks that every
# command the scripts call is found.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qtbase5-dev qttools5-dev
  libgtest-dev googletest
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64
  xvfb xauth util-linux
  clang libclang-rt-14-dev
)

# Each command the scripts call, with the package above that brings it.
commands=(
  cmake:cmake ctest:cmake ninja:ninja-build g++:build-essential python3:python3
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64
  clang:clang clang++:clang
  wine:wine wineboot:wine wineserver:wine
  xvfb-run:xvfb xauth:xauth
  setpriv:util-linux flock:util-linux prlimit:util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# python3 may come from outside Debian's packages; any python3 on the PATH will do.
if command -v python3 >/dev/null 2>&1; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = python3 ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for entry in "${commands[@]}"; do
  command=${entry%%:*}
  if ! command -v "$command" >/dev/null 2>&1; then
    echo "setup: the command '$command' is not found; it comes with the Debian package '${entry#*:}'" >&2
    exit 1
  fi
done
