#!/usr/bin/env bash
# Draws the named images into app/Resources/images with ImageMagick: the
# preferences window's pane icons (32 x 32 PNG), the return dialog's options
# and the status bar's play and pause images. Run again after changing a drawing.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/app/Resources/images"
font=DejaVu-Sans-Bold
icon() { convert -size 32x32 xc:none -strokewidth 1.5 "$@"; }

icon -fill '#e8e8e8' -stroke '#555' -draw 'roundrectangle 3,5 28,26 3,3' \
     -fill '#4a90d9' -stroke none -draw 'rectangle 4,6 27,10' \
     -fill '#f0b030' -draw 'circle 11,18 11,22' -fill '#60b060' -draw 'circle 20,18 20,22' "$out/PrefAppearance.png"
icon -stroke none -fill '#e04040c0' -draw 'circle 12,12 12,4' -fill '#40b040c0' -draw 'circle 20,12 20,4' \
     -fill '#4060e0c0' -draw 'circle 16,20 16,12' "$out/ColorTool.png"
icon -fill '#f0c040' -stroke '#555' -draw 'polygon 6,26 8,20 22,6 26,10 12,24' \
     -fill '#555' -draw 'polygon 6,26 8,20 12,24' "$out/PrefEdit.png"
icon -fill '#f4f4f4' -stroke '#555' -draw 'circle 16,16 16,4' -stroke '#c03030' -strokewidth 2.5 \
     -draw 'line 16,16 16,8' -draw 'line 16,16 22,19' "$out/PrefBackup.png"
icon -fill '#d8d8d8' -stroke '#555' -draw 'polygon 4,18 10,18 12,22 20,22 22,18 28,18 28,27 4,27' \
     -fill '#3a7bd5' -stroke none -draw 'polygon 12,4 20,4 20,11 24,11 16,19 8,11 12,11' "$out/PrefImport.png"
icon -fill '#eee' -stroke '#555' -draw 'roundrectangle 2,9 29,24 2,2' -fill '#888' -stroke none \
     -draw 'rectangle 5,12 8,15' -draw 'rectangle 10,12 13,15' -draw 'rectangle 15,12 18,15' \
     -draw 'rectangle 20,12 23,15' -draw 'rectangle 8,18 23,21' "$out/PrefText.png"
icon -fill '#f4f4f4' -stroke '#555' -draw 'circle 16,16 16,4' -stroke none -fill '#d03030' \
     -draw 'polygon 16,6 19,16 13,16' -fill '#777' -draw 'polygon 16,26 19,16 13,16' "$out/PrefNavigate.png"
icon -fill white -stroke '#555' -draw 'polygon 7,3 20,3 25,8 25,29 7,29' -fill none -draw 'polyline 20,3 20,8 25,8' \
     -stroke '#2a9d3a' -strokewidth 3 -draw 'line 16,12 16,24' -draw 'line 10,18 22,18' "$out/PrefNewPage.png"
icon -fill white -stroke '#555' -draw 'polygon 7,3 20,3 25,8 25,29 7,29' -stroke none -fill '#c02020' \
     -draw 'rectangle 4,14 28,23' -fill white -font "$font" -pointsize 8 -gravity center -annotate +0+2 PDF "$out/PrefPdf.png"
icon -fill '#888' -stroke '#444' -draw 'roundrectangle 12,3 20,19 4,4' -fill none -strokewidth 2 \
     -draw 'arc 8,8 24,23 0,180' -draw 'line 16,23 16,28' -draw 'line 11,28 21,28' "$out/Microphone.png"
icon -fill '#eee' -stroke '#555' -draw 'roundrectangle 3,6 28,26 3,3' -fill '#333' -stroke none \
     -font "$font" -pointsize 12 -gravity center -annotate +0+0 F1 "$out/PrefShortcut.png"
icon -fill '#333' -stroke none -font "$font" -pointsize 26 -gravity center -annotate +0+0 A \
     -fill '#3a7bd5' -draw 'rectangle 5,27 27,29' "$out/PrefText2.png"

# The return dialog's options (64 x 64; it shows "PrefNewPage" above for the scratchpad).
icon64() { convert -size 64x64 xc:none -strokewidth 2.5 "$@"; }
icon64 -fill '#f0c060' -stroke '#8a6a20' -draw 'polygon 6,18 24,18 28,24 58,24 58,54 6,54' \
       -fill '#fbe4a8' -draw 'polygon 6,54 14,30 62,30 54,54' "$out/ReturnOpen.png"
icon64 -fill white -stroke '#555' -draw 'polygon 14,6 40,6 50,16 50,58 14,58' -fill none \
       -draw 'polyline 40,6 40,16 50,16' -stroke '#2a9d3a' -strokewidth 5 \
       -draw 'line 32,24 32,48' -draw 'line 20,36 44,36' "$out/ReturnNew.png"
icon64 -fill '#3a7bd5' -stroke '#24508f' -draw 'circle 32,32 32,6' -stroke none -fill white \
       -font "$font" -pointsize 36 -gravity center -annotate +0+1 '?' "$out/ReturnHelp.png"

# The status bar's recorder control: play and pause (16 x 16).
icon16() { convert -size 16x16 xc:none -stroke none -fill '#333' "$@"; }
icon16 -draw 'polygon 4,2 13,8 4,14' "$out/Play.png"
icon16 -draw 'rectangle 3,2 6,13' -draw 'rectangle 9,2 12,13' "$out/Pause.png"
