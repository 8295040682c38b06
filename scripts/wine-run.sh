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
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Several tests may start at once: only one of them makes the prefix.
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wineserver -w 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
