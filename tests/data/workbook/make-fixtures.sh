#!/usr/bin/env bash
# Makes the workbook fixtures of this folder with LibreOffice (Debian's libreoffice-calc-nogui):
# each NAME.fods (written by hand) becomes NAME.xls in the Excel 97-2003 format. Then LibreOffice
# reads each NAME.xls back, every sheet as CSV, and that reading is compared with NAME.json, the
# expected reading the tests use (a date without a time shows as yyyy-mm-dd in LibreOffice and
# reads as yyyy-mm-dd 00:00:00 here). Neither the build nor the tests run this script.
set -euo pipefail
cd "$(dirname "$0")"
command -v soffice >/dev/null || { echo "soffice not found: apt-get install libreoffice-calc-nogui" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"

for source in *.fods; do
    soffice "$profile" --headless --convert-to 'xls:MS Excel 97' --outdir . "$source" >/dev/null 2>&1
done

# Every sheet as CSV: UTF-8, comma, double quotes, the cells' text as LibreOffice shows it.
for book in *.xls; do
    mkdir -p "$work/${book%.xls}"
    soffice "$profile" --headless \
        --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' \
        --outdir "$work/${book%.xls}" "$book" >/dev/null 2>&1
done

python3 - "$work" <<'PY'
import csv, glob, json, os, re, sys
work = sys.argv[1]
failed = False
for expected_path in sorted(glob.glob('*.json')):
    name = expected_path[:-5]
    expected = json.load(open(expected_path, encoding='utf-8'))
    for sheet in expected['sheets']:
        path = os.path.join(work, name, '%s-%s.csv' % (name, sheet['name']))
        shown = [row for row in csv.reader(open(path, encoding='utf-8', newline=''))]
        want = sheet['rows']
        shown = [row + [''] * (len(want[0]) - len(row)) for row in shown]
        same = lambda s, w: s == w or (re.fullmatch(r'\d{4}-\d\d-\d\d', s) and w == s + ' 00:00:00')
        if len(shown) != len(want) or not all(
                len(s) == len(w) and all(same(a, b) for a, b in zip(s, w)) for s, w in zip(shown, want)):
            failed = True
            print('%s, sheet %s: LibreOffice shows %r, expected %r' % (name, sheet['name'], shown, want))
        else:
            print('%s, sheet %s: %d rows as expected' % (name, sheet['name'], len(want)))
sys.exit(1 if failed else 0)
PY
