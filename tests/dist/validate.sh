#!/bin/sh
# validate.sh desktop|metainfo|man <file>
# Checks one of the installed data files with the tool that reads it on a desktop: the desktop
# entry with desktop-file-validate, the AppStream data with appstreamcli (offline), the manual
# page with groff's warnings. Exits 77 (skipped) when that tool is missing.
set -eu
kind=$1
file=$2

case $kind in
desktop) tool=desktop-file-validate package=desktop-file-utils ;;
metainfo) tool=appstreamcli package=appstream ;;
man) tool=groff package=groff-base ;;
*) echo "validate.sh: unknown kind $kind" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool not found (Debian package $package)"
    exit 77
fi

case $kind in
desktop)
    out=$(desktop-file-validate "$file" 2>&1) || { echo "$out"; exit 1; }
    [ -z "$out" ] || echo "$out"
    # A warning leaves the exit code 0 but is a key some menus read otherwise; hints are advice.
    if printf '%s\n' "$out" | grep -q ': \(error\|warning\): '; then
        exit 1
    fi
    ;;
metainfo)
    appstreamcli validate --no-net --explain "$file"
    ;;
man)
    # groff prints each warning and still exits 0; any output is a fault of the page. The page
    # is UTF-8 (its Chinese examples), read through preconv (-k) as man reads it.
    out=$(groff -k -man -ww -z -Tutf8 "$file" 2>&1)
    [ -z "$out" ] || { echo "$out"; exit 1; }
    echo "$file: no warnings"
    ;;
esac
