#!/usr/bin/env bash
# package.sh <cpack> <build dir> <expected file list> <version>
# Makes the Debian package of the build into a scratch directory and checks its control data
# and contents: name and version, dependencies computed from the linked libraries, the Qt plugins
# the program loads at run time (the SQLite driver, the xcb platform) and Qt's Chinese catalogue
# held by packages it depends on, a font with Chinese glyphs, and the same files as an install.
# Then the files Debian's policy asks for, read by Debian's own tools: the manual page gzipped
# without a time stamp, the changelog (dpkg-parsechangelog) of this version, the machine-readable
# copyright file (python3-debian) naming the licence the AppStream data names, and lintian with
# nothing to say above an info. Exits 77 (skipped) when a tool CPack needs for a Debian package
# is missing; lintian and python3-debian, when missing, leave their checks out with a note.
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
root=$out/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/quandel

# gzip -n: no name and a zero time in the header (bytes 4 to 7), so that a rebuild is the same.
gzipped_plainly() { # <file>
    gzip -t "$1" || fail "$1 is not gzip data"
    [ "$(od -An -tu1 -j4 -N4 "$1" | tr -d ' ')" = 0000 ] || fail "$1 carries a time stamp"
}
man=$root/usr/share/man/man1/quandel.1.gz
gzipped_plainly "$man"
warnings=$(zcat "$man" | groff -k -man -ww -z -Tutf8 2>&1) || fail "groff on the manual page"
[ -z "$warnings" ] || fail "the installed manual page: $warnings"

gzipped_plainly "$doc/changelog.gz"
zcat "$doc/changelog.gz" >"$out/changelog"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] \
    || fail "the changelog's newest entry is not $version"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Source)" = quandel ] || fail "changelog: Source"
# Every entry's weekday is its date's.
while read -r weekday date; do
    [ "$(LC_ALL=C date -u -d "$date" +%a,)" = "$weekday" ] \
        || fail "changelog: $weekday $date is a $(LC_ALL=C date -u -d "$date" +%A)"
done < <(sed -n 's/^ -- .*>  \([A-Z][a-z][a-z],\) \(.*\)$/\1 \2/p' "$out/changelog")

metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
project_license=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$metainfo")
if /usr/bin/python3 -c 'import debian.copyright' 2>/dev/null; then
    /usr/bin/python3 - "$doc/copyright" "$project_license" <<'PYTHON' || fail "the copyright file"
import re, sys
from debian import copyright

path, project_license = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as f:
    parsed = copyright.Copyright(f, strict=True)
texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
for paragraph in parsed.all_files_paragraphs():
    if not paragraph.copyright:
        sys.exit(f"{paragraph.files}: no Copyright")
    if paragraph.license.text:
        continue
    for name in re.split(r"\s+(?:and|or)\s+|\s*,\s*", paragraph.license.synopsis):
        if not texts.get(name):
            sys.exit(f"{paragraph.files}: licence {name} has no text")
program = parsed.find_files_paragraph("app/main.cpp").license.synopsis
if program != project_license:
    sys.exit(f"the program's licence is {program} here, {project_license} in the AppStream data")
PYTHON
else
    echo "note: python3-debian not found; the copyright file is not parsed"
fi

if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root' \
        || [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian"
else
    echo "note: lintian not found; the package is not checked against Debian's policy"
fi
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $(field Depends)"
