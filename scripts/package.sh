#!/usr/bin/env bash
# Installs what is missing, builds quandel (without its tests) and makes its Debian package in
# build/ (quandel_<version>_<arch>.deb), for `apt-get install ./build/<that file>`.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh package
cmake --preset default -DQUANDEL_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default
cpack --preset deb
