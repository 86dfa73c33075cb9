#!/usr/bin/env bash
# Builds the libFuzzer harnesses under fuzz/ with clang (build/fuzz, apart from the test build) and
# runs them: scripts/fuzz.sh <harness|all> <minutes> [jobs]
#   harness  a name of fuzz/<name>_fuzz.cpp, or "all" (JOBS at a time, 4 by default: the machine
#            is shared)
#   minutes  how long each harness runs
# New inputs that widen coverage go to build/fuzz/work/<harness>/corpus (the seed corpus in
# fuzz/corpus stays as it is: add an input there by hand when it should be replayed by the tests).
# Crashing, leaking and hanging inputs go to build/fuzz/work/<harness>/ (crash-*, leak-*, timeout-*,
# oom-*); the log of each run, with its figures at the end, to build/fuzz/work/<harness>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh <harness|all> <minutes> [jobs]" >&2
  exit 2
fi
target=$1
minutes=$2
jobs=${3:-4}

./scripts/install-deps
BUILD=${VELMS_FUZZ_BUILD:-build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMS_FUZZ=ON -DVELMS_TESTS=OFF -DVELMS_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" -j "${VELMS_FUZZ_BUILD_JOBS:-3}" --target fuzzers

if [ "$target" = all ]; then
  names=$(ls fuzz/*_fuzz.cpp | sed 's#fuzz/##; s#_fuzz\.cpp##')
else
  [ -f "fuzz/${target}_fuzz.cpp" ] || { echo "fuzz.sh: no harness $target" >&2; exit 2; }
  names=$target
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export QT_QPA_PLATFORM=offscreen
work="$BUILD/work"
run_one() {
  local name=$1
  local dir="$work/$name"
  mkdir -p "$dir/corpus"
  # -rss_limit_mb: a reader that takes gigabytes for a small file is a fault too;
  # -timeout: a single input that takes seconds is a hang.
  "$BUILD/fuzzers/fuzz_$name" "$dir/corpus" "fuzz/corpus/$name" \
    -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$dir/" >"$work/$name.log" 2>&1 || true
  local line
  line=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$work/$name.log" | tail -n 1 || true)
  local crashes
  crashes=$(ls "$dir" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-' || true)
  echo "$name: $line; artifacts: $crashes"
}

mkdir -p "$work"
running=0
for name in $names; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
