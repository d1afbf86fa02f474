#!/usr/bin/env bash
# Installs what is missing, builds quandel with its tests and runs the whole suite (no display needed).
# An argument names another preset to do it with (configure, build and test presets of that name).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
./scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
