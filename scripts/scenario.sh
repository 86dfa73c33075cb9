#!/usr/bin/env bash
# Runs the scenario tests of every window test program on a virtual X display: each drives the
# program as a user would (menus, toolbars, dialogs, mouse) and leaves a picture at each step.
#   scripts/scenario.sh [/tmp/velms-scenario]   ->  /tmp/velms-scenario/<program>/<step>.png
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-/tmp/velms-scenario}
mkdir -p "$OUT"
./scripts/install-deps
BUILD=${VELMS_TEST_BUILD:-build/test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMS_SANITIZE=ON -DVELMS_TESTS=ON >/dev/null
cmake --build "$BUILD" >/dev/null
for prog in "$BUILD"/tests/test_*_ui; do
  name=$(basename "$prog")
  ASAN_OPTIONS=detect_leaks=0 VELMS_SCENARIO="$OUT/$name" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s '-screen 0 1600x1000x24' "$prog" --gtest_filter='*Scenario*' --gtest_brief=1
done
find "$OUT" -name '*.png' | sort
