#!/usr/bin/env bash
# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer (preset asan, into
# build-asan/). Any sanitizer report fails its test.
set -euo pipefail
exec "$(dirname "$0")/test.sh" asan
