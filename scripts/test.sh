#!/usr/bin/env bash
# Installs what the tests need, when it is missing, builds quandel with its tests and runs the
# whole suite (no display needed: the tests that want an X server start their own).
# An argument names another preset to do it with (configure, build and test presets of that name).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
./scripts/setup.sh test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
