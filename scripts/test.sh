#!/usr/bin/env bash
# Installs what is missing, builds quandel with its tests and runs the whole suite (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
export QT_QPA_PLATFORM=offscreen
ctest --preset default
