#!/usr/bin/env bash
# package.sh <cpack> <build dir> <expected file list> <version>
# Makes the Debian package of the build into a scratch directory and checks its control data
# and contents: name and version, dependencies computed from the linked libraries, the Qt plugins
# the program loads at run time (the SQLite driver, the xcb platform) and Qt's Chinese catalogue
# held by packages it depends on, a font with Chinese glyphs, and the same files as an install. Exits 77 (skipped) when a
# tool CPack needs for a Debian package is missing.
set -euo pipefail
cpack=$1
build=$2
expected=$3
version=$4

for need in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file; do
    if ! command -v "${need%:*}" >/dev/null 2>&1; then
        echo "skipped: ${need%:*} not found (Debian package ${need#*:})"
        exit 77
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $out"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quandel_${version}_${arch}.deb" ] || fail "package file $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quandel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Description)" ] || fail "no Description"

# The names of the packages Depends holds, each alternative apart.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$')
has_dep() { printf '%s\n' "$depends" | grep -qx "$1"; }
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6; do
    has_dep "$lib" || fail "Depends lacks $lib, which the program links: $(field Depends)"
done
for plugin in sqldrivers/libqsqlite.so platforms/libqxcb.so; do
    owner=$(dpkg -S "*/qt6/plugins/$plugin" 2>/dev/null | head -n1 | cut -d: -f1) \
        || fail "no installed package holds the Qt plugin $plugin"
    has_dep "$owner" || fail "Depends lacks $owner, which holds the Qt plugin $plugin"
done
# Qt's own texts in Chinese: the catalogue the program loads at start.
owner=$(dpkg -S '*/qt6/translations/qtbase_zh_CN.qm' 2>/dev/null | head -n1 | cut -d: -f1) \
    || fail "no installed package holds qtbase_zh_CN.qm (qt6-translations-l10n)"
has_dep "$owner" || fail "Depends lacks $owner, which holds Qt's Chinese texts"
printf '%s\n' "$depends" | grep -q '^fonts-' || fail "Depends names no font: $(field Depends)"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$out/contents"
LC_ALL=C sort "$expected" | diff -u - "$out/contents" || fail "the package's files differ from $expected"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $(field Depends)"
