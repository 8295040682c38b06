#!/usr/bin/env bash
# Builds the native lane with sanitizers and runs its whole test suite:
# AddressSanitizer with UndefinedBehaviorSanitizer in build/asan, then
# ThreadSanitizer in build/tsan. Every finding stops the test that made it, so
# a finding fails the run.
# Usage: scripts/sanitize.sh [address] [thread]   (both when none is named)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(address thread)
jobs=$(nproc)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt itself is not built with ThreadSanitizer: what it does inside its own
# uninstrumented code is suppressed, races in our code are not.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"

status=0
for kind in "${kinds[@]}"; do
  case $kind in
    address) dir=$root/build/asan ;;
    thread) dir=$root/build/tsan ;;
    *) echo "unknown sanitizer: $kind (address or thread)" >&2; exit 2 ;;
  esac
  echo "== Native lane under the $kind sanitizer =="
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLMERE_SANITIZE="$kind" -DQUILLMERE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --timeout 900 -j "$jobs" || status=1
done
exit $status
