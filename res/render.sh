#!/bin/sh
# Regenerates every PNG under res/ from the drawings in res/src/.
# Needs rsvg-convert (Debian package librsvg2-bin) and ImageMagick's convert (imagemagick).
# Building quandel does not: the PNGs are committed beside their sources. Run it after changing
# a drawing and commit both.
set -eu
cd "$(dirname "$0")"

for tool in rsvg-convert convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render.sh: $tool not found; install librsvg2-bin and imagemagick" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Cairo writes a picture without any transparent pixel as plain RGB; every picture here is to be
# 32-bit RGBA, so ImageMagick rewrites each one as PNG32, without time stamps so that an
# unchanged drawing gives the same bytes.
render() { # <svg> <png> [size]
    if [ $# -eq 3 ]; then
        rsvg-convert --format=png --width="$3" --height="$3" "$1" -o "$scratch/out.png"
    else
        rsvg-convert --format=png "$1" -o "$scratch/out.png"
    fi
    convert "$scratch/out.png" -strip -define png:exclude-chunks=date,time "PNG32:$2"
}

mkdir -p png icons cursors

# The pictures of the desk window, each drawn at its own pixel size.
for id in 130 132 133 134 135 136 137 138 140 146 147 151 154 155 156 158 159 160; do
    render "src/$id.svg" "png/$id.png"
done
# The calendar draws its move icon (the drag handle, the top-left unit of the 8 by 9.5 unit
# grid) before the skin, so each themed skin leaves that corner see-through, with a rounded
# edge, for the icon to show.
notch() { # <png>
    size=$(identify -format '%w %h' "$1")
    w=${size% *}
    h=${size#* }
    right=$(( w * 1000 / 8000 ))
    bottom=$(( h * 1000 / 9500 ))
    radius=$(( right / 4 ))
    convert "$1" \( +clone -alpha extract -fill black \
        -draw "roundrectangle -$radius,-$radius,$right,$bottom,$radius,$radius" \) \
        -alpha off -compose CopyOpacity -composite -strip \
        -define png:exclude-chunks=date,time "PNG32:$scratch/notched.png"
    mv "$scratch/notched.png" "$1"
}
for id in 156 158 159 160; do
    notch "png/$id.png"
done

# The second picture of a skin pair is the same picture, byte for byte.
cp png/130.png png/153.png
cp png/156.png png/157.png

# Program icon and its blink partner: 16 px from a drawing on the pixel grid, the rest scaled.
for id in 128 161; do
    render "src/$id-small.svg" "icons/$id-16.png"
    for size in 22 24 32 48 64 128 256; do
        render "src/$id.svg" "icons/$id-$size.png" "$size"
    done
done

render src/131.svg cursors/131.png
