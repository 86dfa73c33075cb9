#!/usr/bin/env bash
# Starts the program on a virtual X display and leaves pictures of the main window and the splash:
#   scripts/screenshot.sh [/tmp/velms.png]   ->  /tmp/velms-program.png, /tmp/velms-splash.png, ...
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-/tmp/velms.png}
./scripts/install-deps
BUILD=${VELMS_TEST_BUILD:-build/test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMS_SANITIZE=ON -DVELMS_TESTS=ON >/dev/null
cmake --build "$BUILD" --target test_core_ui >/dev/null
ASAN_OPTIONS=detect_leaks=0 VELMS_SCREENSHOT="$OUT" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s '-screen 0 1600x1000x24' "$BUILD/tests/test_core_ui" --gtest_filter='Program*:*Screenshot*:Splash*'
ls -1 "${OUT%.png}"*.png
