#!/usr/bin/env bash
# Builds both lanes: the whole system natively (build/linux) and everything
# but the Qt front end for 64-bit Windows with mingw-w64 (build/windows).
# Usage: scripts/build.sh [linux|windows|all]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lane=${1:-all}
jobs=$(nproc)
case $lane in
  linux | windows | all) ;;
  *) echo "usage: scripts/build.sh [linux|windows|all]" >&2; exit 2 ;;
esac

if [ "$lane" = linux ] || [ "$lane" = all ]; then
  cmake -S "$root" -B "$root/build/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build/linux" -j "$jobs"
fi

if [ "$lane" = windows ] || [ "$lane" = all ]; then
  cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$root/build/windows" -j "$jobs"
fi
