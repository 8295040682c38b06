#!/usr/bin/env bash
# Runs a Windows test binary under wine with a prefix inside the build tree.
# The prefix lives beside the binaries, found from the first argument's path.
set -eu
exe=$1
dir=$(cd "$(dirname "$exe")" && pwd)
# Walk up to the build root (the folder holding CMakeCache.txt).
root=$dir
while [ "$root" != / ] && [ ! -f "$root/CMakeCache.txt" ]; do root=$(dirname "$root"); done
[ -f "$root/CMakeCache.txt" ] || root=$dir
export WINEPREFIX="${WINEPREFIX:-$root/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Registry files appear only when a server writes them, so our own marker
# tells that the prefix is made. Several tests may start at once: only one of
# them makes it, with its output away from the test's pipe.
if [ ! -f "$WINEPREFIX/.quillmere-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.quillmere-ready" ]; then
      wineboot --init >/dev/null 2>&1 </dev/null || true
      touch "$WINEPREFIX/.quillmere-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
