#!/usr/bin/env bash
# Draws the sign of a missing audio file (32 x 32 PNG) into
# app/Resources/images with ImageMagick; the audio note's loudspeaker is the
# toolbar's "Audio" picture (make-toolbar-icons.sh). Run again after changing
# the drawing.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/app/Resources/images"
icon() { convert -size 32x32 xc:none -strokewidth 1.5 "$@"; }

icon -fill '#f4f4f4' -stroke '#777' -draw 'polygon 7,3 20,3 26,9 26,29 7,29' \
     -fill '#ddd' -draw 'polygon 20,3 20,9 26,9' \
     -fill none -stroke '#c03030' -strokewidth 2.5 -draw 'line 11,13 22,24' -draw 'line 22,13 11,24' \
     "$out/MissingFile.png"
