#!/usr/bin/env bash
# Installs what is missing, makes a release build with the program folder, and starts VelmsLt.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
BUILD=${VELMS_RUN_BUILD:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMS_TESTS=OFF >/dev/null
cmake --build "$BUILD"
PROGRAM="$BUILD/VelmsLt/VelmsLt"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display is available, so VelmsLt cannot show its window."
  echo "Start it under a virtual display:  xvfb-run -a -s '-screen 0 1600x1000x24' $PROGRAM"
  exit 1
fi
exec "$PROGRAM" "$@"
