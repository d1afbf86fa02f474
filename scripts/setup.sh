#!/usr/bin/env bash
# Installs what quandel needs on Debian 12, when it is missing:
#   setup.sh           building and running the program (scripts/run.sh)
#   setup.sh package   that, and making its Debian package (scripts/package.sh)
#   setup.sh test      all of that, and the tests and benchmarks (scripts/test.sh)
# Runs apt-get as root, or through sudo for other users.
set -euo pipefail

# Building and running the program.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite qt6-translations-l10n
  libxcb1-dev
  libical-dev  # repeat rules: RFC 5545 RRULE reading and expansion
  libsqlite3-dev  # the store's long reads through SQLite's own interface
  libcanberra-dev libcanberra-pulse sound-theme-freedesktop  # the alert sound
  fonts-wqy-microhei fonts-liberation2
)

# Making the Debian package.
package_packages=(dpkg-dev file)

# The tests and the benchmarks.
test_packages=(
  lintian python3-debian
  libfreexl-dev
  python3-icalendar  # the iCalendar export read back by a reader other than libical
  tzdata
  sqlite3  # another program holding the store locked
  libbenchmark-dev
  desktop-file-utils appstream groff-base dpkg-dev file
  bash-completion  # the command line's completion, driven as it loads it
  xvfb openbox tint2 hsetroot xcompmgr xdotool  # tests on a real X desktop
  pulseaudio pulseaudio-utils  # the alert sound on a null sink, recorded
  dbus-daemon dunst  # desktop notifications on a private session bus
  libfaketime  # the wall clock set forward under the running program
)

case "${1:-}" in
'') wanted=("${packages[@]}") ;;
package) wanted=("${packages[@]}" "${package_packages[@]}") ;;
test) wanted=("${packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: $0 [package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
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
