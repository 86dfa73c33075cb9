#!/usr/bin/env bash
# Starts the program on a virtual X display and leaves pictures of the main window, the splash, the
# toolbar colour dialog and Qt's colour dialog that it opens (both as the program shows them, in
# Japanese), and a view with its map window:
#   scripts/screenshot.sh [/tmp/velms.png]
#   ->  /tmp/velms.png (main window at 1280 x 800), /tmp/velms-program.png (maximised),
#       /tmp/velms-splash.png, /tmp/velms-subf5.png, /tmp/velms-colour.png, /tmp/velms-mapview.png
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-/tmp/velms.png}
mkdir -p "$(dirname "$OUT")"
./scripts/install-deps
BUILD=${VELMS_TEST_BUILD:-build/test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMS_SANITIZE=ON -DVELMS_TESTS=ON >/dev/null
cmake --build "$BUILD" --target test_core_ui test_mapview_ui >/dev/null
run() {
  ASAN_OPTIONS=detect_leaks=0 VELMS_SCREENSHOT="$OUT" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s '-screen 0 1600x1000x24' "$@"
}
run "$BUILD/tests/test_core_ui" --gtest_filter='Program*:*Screenshot*:Splash*'
run "$BUILD/tests/test_mapview_ui" --gtest_filter='*Screenshot*'
ls -1 "${OUT%.png}"*.png
