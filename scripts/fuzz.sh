#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a
# number of executions spread over parallel workers. Prints the executions
# and the findings of every target; any finding, or a worker that ends
# badly, fails the run. Findings are kept in build/fuzz/findings/<target>/,
# the grown corpus in build/fuzz/corpus/<target>/.
# Usage: scripts/fuzz.sh [-r RUNS] [-w WORKERS] [-s SEED] [-m MAX_LEN] [TARGET...]
#   RUNS     executions per target, all workers together (default 10000000)
#   WORKERS  parallel processes per target (default: the number of cores)
#   SEED     first random seed; worker i uses SEED + i (default 1)
#   MAX_LEN  longest input in bytes (default 1024: the rules are per line or
#            per few lines, and short inputs keep the executions quick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
runs=10000000
workers=$(nproc)
seed=1
max_len=1024
while getopts r:w:s:m: option; do
  case $option in
    r) runs=$OPTARG ;;
    w) workers=$OPTARG ;;
    s) seed=$OPTARG ;;
    m) max_len=$OPTARG ;;
    *) sed -n '2,15p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLMERE_FUZZ=ON -DQUILLMERE_SANITIZE=address \
  -DQUILLMERE_WITH_GUI=OFF -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

rm -rf "$build/seeds"
python3 "$root/fuzz/make_seeds.py" "$build/seeds"

# The targets that work on files keep them in a scratch folder of this run.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=$build
export TMPDIR
TMPDIR=$(mktemp -d "$scratch_parent/quillmere-fuzz.XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

per_worker=$(((runs + workers - 1) / workers))
passed=0
failed=0
printf '%-16s %14s %9s %8s\n' target executions findings seconds
for target in "${targets[@]}"; do
  program=$build/fuzz/${target}_fuzz
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  logs=$build/logs/$target
  rm -rf "$findings" "$logs"
  mkdir -p "$corpus" "$findings" "$logs"
  started=$SECONDS
  pids=()
  for ((i = 0; i < workers; i++)); do
    "$program" -runs="$per_worker" -seed=$((seed + i)) -max_len="$max_len" -timeout=10 \
      -dict="$build/seeds/$target.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
      "$corpus" "$build/seeds/$target" >"$logs/worker-$i.log" 2>&1 &
    pids+=($!)
  done
  bad_workers=0
  for ((i = 0; i < workers; i++)); do
    if ! wait "${pids[$i]}"; then
      bad_workers=$((bad_workers + 1))
      echo "--- $target, worker $i ended badly; the end of its log:" >&2
      tail -n 40 "$logs/worker-$i.log" >&2
    fi
  done
  executions=$(cat "$logs"/worker-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{n += $1} END {print n + 0}')
  found=$(find "$findings" -type f | wc -l)
  printf '%-16s %14s %9s %8s\n' "$target" "$executions" "$found" $((SECONDS - started))
  if [ "$found" -eq 0 ] && [ "$bad_workers" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
