#!/usr/bin/env bash
# Installs what is missing, builds both lanes and runs every test: the native
# suite with a headless Qt, the Windows suite under wine, short fuzz runs and
# the native suite under AddressSanitizer and ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" all

export QT_QPA_PLATFORM=offscreen
status=0
echo "== Linux lane =="
ctest --test-dir "$root/build/linux" --output-on-failure --timeout 900 -j "$(nproc)" || status=1

echo "== Windows lane (wine) =="
export WINEPREFIX="$root/build/windows/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# Wine's own services must be up before the tests: started from a test, they
# would inherit its output pipe and keep CTest waiting for ever. Make the
# prefix once, then run a persistent server and start the services from here.
wineserver -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/.quillmere-ready" ]; then
  wineboot --init >/dev/null 2>&1 </dev/null || true
  wineserver -w 2>/dev/null || true
  touch "$WINEPREFIX/.quillmere-ready"
fi
wineserver -p 2>/dev/null || true
wineboot >/dev/null 2>&1 </dev/null || true
# A lane that cannot start says so once, instead of one failure per test.
if ! wine cmd /c exit 0 >/dev/null 2>&1 </dev/null; then
  echo "Windows lane: wine cannot start a program in $WINEPREFIX; its tests are not run" >&2
  status=1
else
  ctest --test-dir "$root/build/windows" --output-on-failure --timeout 900 -j "$(nproc)" || status=1
fi
wineserver -k 2>/dev/null || true

# Short runs of every fuzz target (a fixed number of executions each, fixed
# seeds; long runs are scripts/fuzz.sh), then the native suite under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer.
echo "== Fuzz targets, short runs =="
"$root/scripts/fuzz.sh" -r 100000 || status=1
"$root/scripts/sanitize.sh" address thread || status=1

exit $status
