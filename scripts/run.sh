#!/usr/bin/env bash
# Installs what building and running quandel needs, when it is missing, builds the program (not
# its tests, which need more: scripts/test.sh) and starts the calendar.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default -DQUANDEL_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default --target quandel
exec ./build/quandel
