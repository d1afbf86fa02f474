#!/usr/bin/env bash
# Builds quandel and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (preset asan,
# into build-asan/) and runs the whole suite under them. Any sanitizer report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
export QT_QPA_PLATFORM=offscreen
ctest --preset asan
