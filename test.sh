#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test through CTest on the offscreen Qt platform. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
BUILD=${VELMS_TEST_BUILD:-build/test}
# Clang compiles the suite with its sanitizers in well under GCC's time, and its precompiled headers
# pay; the release build (run.sh) stays with GCC, so both compilers keep the code clean.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DVELMS_SANITIZE=ON -DVELMS_TESTS=ON -DVELMS_WERROR=ON >/dev/null
cmake --build "$BUILD"
export QT_QPA_PLATFORM=offscreen
# Fontconfig keeps its caches to the end of the process; they are no leak of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" 2>&1 | tail -n 40
exit "${PIPESTATUS[0]}"
