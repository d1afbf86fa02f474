#!/usr/bin/env bash
# installed.sh <cmake> <build dir> <expected file list> <application id>
# Installs the build into an empty root under prefix /usr, as a package does, and checks that
# exactly the listed files land there and that they name one another (the AppStream data its
# desktop entry, the entry its program and icon, each icon folder a picture of its size). Then
# starts the installed program the way a user of an installed copy does: from a directory the
# user cannot write, with a home of its own. The store must appear in ~/.local/share/quandel/,
# the autostart entry must start the installed path, and nothing may be written beside the
# program or anywhere else in the installed tree.
set -euo pipefail
cmake=$1
build=$2
expected=$3
id=$4

stage=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    chmod -R u+w "$stage" 2>/dev/null || true
    rm -rf "$stage"
}
trap cleanup EXIT
chmod 755 "$stage"
root=$stage/root
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$stage/install.log" \
    || { cat "$stage/install.log"; fail "cmake --install"; }

files_now() { (cd "$root/usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }
LC_ALL=C sort "$expected" >"$stage/expected"
files_now >"$stage/installed"
diff -u "$stage/expected" "$stage/installed" || fail "the installed files differ from $expected"

entry=$root/usr/share/applications/$id.desktop
grep -qx "Icon=$id" "$entry" || fail "$entry does not name the icon $id"
exec_line=$(grep '^Exec=' "$entry")
program=${exec_line#Exec=}
[ -x "$root/usr/bin/$program" ] || fail "the desktop entry starts $program, which is not in bin/"

# A PNG's width is the big-endian word at byte 16.
for dir in "$root"/usr/share/icons/hicolor/*x*/apps; do
    size=${dir%/apps}
    size=${size##*/}
    width=$(od -An -tu1 -j16 -N4 "$dir/$id.png" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    [ "${width}x${width}" = "$size" ] || fail "the $size icon is $width pixels wide"
done

if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate-tree --no-net "$root/usr" || fail "appstreamcli validate-tree"
else
    echo "note: appstreamcli not found (Debian package appstream); the tree is not cross-checked"
fi

# The installed program, started by a user who may not write bin/ (root may write anywhere, so
# as root the program runs as nobody), then by one who may: an installed program keeps its data
# in the user's directory either way, never beside itself.
run_installed() { # <name> <run as an unprivileged user: yes|no>
    local home=$stage/$1-home runtime=$stage/$1-runtime as_user=() code=0
    mkdir -p "$home" "$runtime"
    chmod 700 "$runtime"
    if [ "$2" = yes ] && [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$home" "$runtime"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    local store=$home/.local/share/quandel/Quandel.jep
    local autostart=$home/.config/autostart/brindlecoder.desktop
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" \
        XDG_RUNTIME_DIR="$runtime" TMPDIR="$runtime" QT_QPA_PLATFORM=offscreen \
        "${as_user[@]}" "$root/usr/bin/quandel" >"$stage/$1.log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do
        if [ -s "$store" ] && [ -f "$autostart" ]; then break; fi
        if ! kill -0 "$pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || { cat "$stage/$1.log"; fail "$1: the installed program ended early"; }
    [ -s "$store" ] || { cat "$stage/$1.log"; fail "$1: no store at $store"; }
    [ -f "$autostart" ] || { cat "$stage/$1.log"; fail "$1: no autostart entry at $autostart"; }
    kill -TERM "$pid"
    wait "$pid" || code=$?
    pid=
    [ "$code" -eq 0 ] || { cat "$stage/$1.log"; fail "$1: the program ended with code $code"; }
    grep -qxF "Exec=$root/usr/bin/quandel" "$autostart" \
        || fail "$1: the autostart entry does not start the installed program: $(grep '^Exec=' "$autostart")"
    files_now >"$stage/after"
    diff -u "$stage/expected" "$stage/after" || fail "$1: the program wrote into the installed tree"
}
chmod 555 "$root/usr/bin"
run_installed read-only-bin yes
chmod 755 "$root/usr/bin"
run_installed writable-bin no
echo "installed: $(wc -l <"$stage/expected") files; the program keeps its data in ~/.local/share/quandel/"
