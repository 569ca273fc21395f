#!/usr/bin/env bash
# Renders the icon's source, src/icons/consistra.svg, into the files the build uses; run it after
# changing the drawing and commit what it writes:
#   src/icons/consistra.ico                         Windows: 16, 20, 24, 32, 40, 48, 64 px as
#                                                   bitmaps, 256 px as PNG (Explorer's large views)
#   src/icons/hicolor/NxN/apps/consistra.png        the freedesktop hicolor theme, 16 to 256 px
# (the theme's scalable icon is the drawing itself, installed as it is).
# Needs: rsvg-convert (Debian package librsvg2-bin), icotool (icoutils).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons="$root/src/icons"
svg="$icons/consistra.svg"
windows_sizes=(16 20 24 32 40 48 64 256)
hicolor_sizes=(16 22 24 32 48 64 128 256)

for tool in rsvg-convert icotool; do
    command -v "$tool" >/dev/null \
        || { echo "$tool is missing (Debian packages librsvg2-bin, icoutils)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
render() { rsvg-convert --width "$1" --height "$1" --format png "$svg" --output "$2"; }

bitmaps=()
for size in "${windows_sizes[@]}"; do
    render "$size" "$work/$size.png"
    [ "$size" -eq 256 ] || bitmaps+=("$work/$size.png")
done
icotool --create --output "$icons/consistra.ico" "${bitmaps[@]}" --raw="$work/256.png"

rm -rf "$icons/hicolor"
for size in "${hicolor_sizes[@]}"; do
    mkdir -p "$icons/hicolor/${size}x$size/apps"
    render "$size" "$icons/hicolor/${size}x$size/apps/consistra.png"
done
icotool --list "$icons/consistra.ico"
