#!/usr/bin/env bash
# Installs what building, running, testing and packaging quandel needs on Debian 12, when it is
# missing.
# Runs apt-get as root, or through sudo for other users.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite
  libxcb1-dev
  libfreexl-dev
  libical-dev  # repeat rules: RFC 5545 RRULE reading and expansion
  fonts-wqy-microhei fonts-liberation2
  tzdata
  libbenchmark-dev
  desktop-file-utils appstream groff-base dpkg-dev file
  xvfb openbox tint2  # the popups tested under a real window manager and panel
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "quandel set-up: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
