#!/usr/bin/env bash
# Draws the toolbar's tool images (32 x 32 PNG) into app/Resources/images with
# ImageMagick. Run again after changing a drawing.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/app/Resources/images"
font=DejaVu-Serif-Bold
icon() { convert -size 32x32 xc:none -strokewidth 1.5 "$@"; }

# The bar's own: a space and a flexible space (seen while customising), the
# overflow marker.
icon -fill none -stroke '#888' -draw 'stroke-dasharray 3 2 rectangle 4,9 27,22' "$out/SpaceTool.png"
icon -fill none -stroke '#888' -draw 'stroke-dasharray 3 2 rectangle 2,9 29,22' -stroke '#555' \
     -fill '#555' -draw 'line 7,16 24,16' -draw 'polygon 5,16 9,13 9,19' -draw 'polygon 26,16 22,13 22,19' \
     "$out/FlexSpaceTool.png"
# Mid greys with a light edge read on light and dark bars alike.
icon -fill none -stroke '#808080' -strokewidth 2.5 -draw 'polyline 8,9 15,16 8,23' \
     -draw 'polyline 17,9 24,16 17,23' "$out/MoreTool.png"

# Tools.
icon -fill '#f4f4f4' -stroke '#555' -draw 'rectangle 9,4 23,12' -fill '#bbb' \
     -draw 'roundrectangle 3,11 29,23 2,2' -fill white -draw 'rectangle 9,19 23,28' \
     -stroke '#999' -strokewidth 1 -draw 'line 11,22 21,22' -draw 'line 11,25 21,25' \
     -stroke none -fill '#2a9d3a' -draw 'circle 25,14 25,15.5' "$out/PrintTool.png"
icon -fill '#505050' -stroke '#e8e8e8' -strokewidth 0.7 -font "$font" -pointsize 24 -gravity center -annotate -3+1 'A' \
     -stroke none -fill '#3a7bd5' -pointsize 14 -annotate +9+6 'a' "$out/FontTool.png"
icon -fill '#ffe84a' -stroke '#8a7a10' -draw 'polygon 12,4 22,4 22,16 18,24 16,24 12,16' \
     -fill '#555' -stroke none -draw 'rectangle 12,11 22,13' \
     -fill '#ffe84ab0' -draw 'rectangle 3,26 29,30' "$out/HighlightTool.png"
icon -fill '#c8a060' -stroke '#6a4a20' -draw 'roundrectangle 14,3 18,17 2,2' \
     -fill '#aaa' -stroke '#555' -draw 'rectangle 13,16 19,19' \
     -fill '#d03030' -stroke '#802020' -draw 'polygon 13,19 19,19 20,26 16,30 12,26' "$out/BrushTool.png"
icon -fill '#f2d890' -stroke '#7a6020' -draw 'rectangle 2,11 29,21' -stroke '#7a6020' -strokewidth 1 \
     -draw 'line 6,11 6,16' -draw 'line 10,11 10,14' -draw 'line 14,11 14,16' -draw 'line 18,11 18,14' \
     -draw 'line 22,11 22,16' -draw 'line 26,11 26,14' "$out/RulerTool.png"
icon -fill '#f0a030' -stroke '#805010' -draw 'polygon 3,16 11,6 28,6 28,26 11,26' \
     -fill white -draw 'circle 10,16 10,18.5' "$out/TagTool.png"
icon -stroke '#aaa' -strokewidth 1 -draw 'line 4,4 4,28' -draw 'line 12,4 12,28' -draw 'line 20,4 20,28' \
     -draw 'line 28,4 28,28' -draw 'line 4,4 28,4' -draw 'line 4,12 28,12' -draw 'line 4,20 28,20' \
     -draw 'line 4,28 28,28' -fill '#3a7bd5' -stroke '#24508f' -strokewidth 1.5 \
     -draw 'rectangle 12,12 20,20' "$out/SnapToGrid.png"
