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

# The insert and page tools of the notebook window.
icon -fill '#3a7bd5' -stroke '#24508f' -draw 'polygon 5,12 11,12 18,5 18,27 11,20 5,20' -fill none \
     -stroke '#24508f' -strokewidth 2 -draw 'arc 18,9 28,23 -60,60' "$out/Audio.png"
icon -fill white -stroke '#555' -draw 'roundrectangle 4,6 28,28 3,3' -fill '#d03030' -draw 'rectangle 4,6 28,12' \
     -stroke none -fill '#333' -font DejaVu-Sans-Bold -pointsize 12 -gravity center -annotate +0+4 '18' "$out/DateTool.png"
icon -fill none -stroke '#3a7bd5' -strokewidth 3 -draw 'roundrectangle 3,11 17,21 5,5' \
     -draw 'roundrectangle 15,11 29,21 5,5' "$out/InsertLink.png"
icon -fill '#bfe0ff' -stroke '#555' -draw 'rectangle 3,6 29,26' -fill '#3a9d3a' -stroke none \
     -draw 'polygon 4,25 12,14 18,21 22,17 28,25' -fill '#ffd23a' -draw 'circle 23,11 23,13.5' "$out/InsertPicture.png"
icon -fill white -stroke '#555' -draw 'polygon 7,3 21,3 26,8 26,29 7,29' -stroke '#999' -strokewidth 1 \
     -draw 'line 10,11 23,11' -draw 'line 10,15 23,15' -draw 'line 10,19 23,19' -draw 'line 10,23 19,23' \
     "$out/InsertText.png"
icon -fill '#eee' -stroke '#777' -draw 'rectangle 3,5 17,27' -fill '#3a7bd5' -stroke '#24508f' \
     -draw 'polygon 19,13 24,13 24,9 30,16 24,23 24,19 19,19' "$out/MoreSpaceH.png"
icon -fill '#eee' -stroke '#777' -draw 'rectangle 5,2 27,16' -fill '#3a7bd5' -stroke '#24508f' \
     -draw 'polygon 13,18 13,23 9,23 16,30 23,23 19,23 19,18' "$out/MoreSpaceV.png"
icon -fill '#333' -stroke '#111' -draw 'rectangle 6,3 26,29' -fill white -stroke none \
     -draw 'rectangle 8,5 10,7' -draw 'rectangle 8,11 10,13' -draw 'rectangle 8,17 10,19' -draw 'rectangle 8,23 10,25' \
     -draw 'rectangle 22,5 24,7' -draw 'rectangle 22,11 24,13' -draw 'rectangle 22,17 24,19' \
     -draw 'rectangle 22,23 24,25' -fill '#8ab8f0' -draw 'rectangle 12,5 20,14' -draw 'rectangle 12,17 20,26' \
     "$out/Film Strip.png"
icon -fill '#505050' -stroke none -font DejaVu-Sans-Bold -pointsize 24 -gravity center -annotate +0+1 '¶' \
     "$out/ShowAllTool.png"
icon -fill '#eee' -stroke '#777' -draw 'rectangle 3,3 29,29' -fill '#3a7bd5' -stroke '#24508f' \
     -draw 'polygon 27,27 19,27 22,24 15,17 17,15 24,22 27,19' -fill '#ccc' -stroke '#777' -draw 'rectangle 5,5 14,14' \
     "$out/ShrinkPageTool.png"
# Snap to grid while it is on: the square filled in green.
icon -stroke '#aaa' -strokewidth 1 -draw 'line 4,4 4,28' -draw 'line 12,4 12,28' -draw 'line 20,4 20,28' \
     -draw 'line 28,4 28,28' -draw 'line 4,4 28,4' -draw 'line 4,12 28,12' -draw 'line 4,20 28,20' \
     -draw 'line 4,28 28,28' -fill '#2a9d3a' -stroke '#1a6a24' -strokewidth 1.5 \
     -draw 'rectangle 12,12 20,20' "$out/SnapToGridOn.png"

# The segment bars' tabs: black glyphs on clear, which the bars tint in a
# dark appearance (template images).
glyph() { convert -size 18x16 xc:none -fill black -font "${3:-DejaVu-Sans}" -pointsize "${4:-13}" -gravity center \
    -annotate +0+0 "$2" "$out/$1.png"; }
lines() { convert -size 18x16 xc:none -stroke black -strokewidth 1.5 "$@"; }
lines -draw 'line 2,3 16,3' -draw 'line 2,7 11,7' -draw 'line 2,11 16,11' -draw 'line 2,15 9,15' "$out/TextAlignLeft.png"
lines -draw 'line 2,3 16,3' -draw 'line 5,7 13,7' -draw 'line 2,11 16,11' -draw 'line 6,15 12,15' "$out/TextAlignCenter.png"
lines -draw 'line 2,3 16,3' -draw 'line 2,7 16,7' -draw 'line 2,11 16,11' -draw 'line 2,15 10,15' "$out/TextAlignJustify.png"
lines -draw 'line 2,3 16,3' -draw 'line 7,7 16,7' -draw 'line 2,11 16,11' -draw 'line 9,15 16,15' "$out/TextAlignRight.png"
glyph CharFormatPlain 'A'
glyph CharFormatBold 'B' DejaVu-Sans-Bold
glyph CharFormatItalic 'I' DejaVu-Serif-Italic
lines -draw 'line 4,15 14,15' -fill black -stroke none -font DejaVu-Sans -pointsize 13 -gravity center \
    -annotate +0-1 'U' "$out/CharFormatUnderline.png"
convert -size 18x16 xc:none -fill black -font DejaVu-Sans -pointsize 13 -gravity center -annotate +0+0 'S' \
    -stroke black -strokewidth 1.2 -draw 'line 3,8 15,8' "$out/CharFormatStrike.png"
convert -size 18x16 xc:none -fill none -stroke black -strokewidth 0.8 -font DejaVu-Sans-Bold -pointsize 14 \
    -gravity center -annotate +0+0 'O' "$out/CharFormatOutline.png"
convert -size 18x16 xc:none -fill '#0008' -font DejaVu-Sans-Bold -pointsize 13 -gravity center -annotate +1+1 'S' \
    -fill black -annotate +0+0 'S' "$out/CharFormatShadow.png"
# The drawing tools, by their codes 0 to 11.
glyph DTSelect '↖'
glyph DTEraser '⌫'
glyph DTRotate '↻'
glyph DTPencil '✎'
lines -draw 'line 3,14 15,2' "$out/DTStraightLine.png"
lines -fill none -draw 'polyline 3,14 9,3 15,14' "$out/DTAngleLine.png"
lines -fill none -draw 'rectangle 2,3 16,13' "$out/DTRectangle.png"
lines -fill none -draw 'roundrectangle 2,3 16,13 4,4' "$out/DTRoundRectangle.png"
lines -fill none -draw 'ellipse 9,8 7,5 0,360' "$out/DTEllipse.png"
lines -fill none -draw 'polygon 5,3 16,3 13,13 2,13' "$out/DTRhomboid.png"
lines -fill none -draw 'polygon 9,2 16,14 2,14' "$out/DTTriangle.png"
lines -fill none -draw 'polygon 9,1 16,8 9,15 2,8' "$out/DTDiamond.png"
glyph IndentLeftTool '⇤'
glyph IndentRightTool '⇥'
glyph MoveBottom '⇊'
glyph MoveDown '↓'
glyph MoveUp '↑'
glyph MoveTop '⇈'
glyph GoLeft '◀' DejaVu-Sans 11
glyph GoRight '▶' DejaVu-Sans 11
lines -fill none -draw 'rectangle 6,1 16,9' -fill white -draw 'rectangle 2,6 12,14' "$out/OrderBack.png"
lines -fill none -draw 'rectangle 2,6 12,14' -fill white -draw 'rectangle 6,1 16,9' -stroke '#0006' \
    -draw 'line 8,12 14,12' "$out/OrderBackward.png"
lines -fill none -draw 'rectangle 6,1 16,9' -fill white -draw 'rectangle 2,6 12,14' -stroke '#0006' \
    -draw 'line 4,4 10,4' "$out/OrderForward.png"
lines -fill white -draw 'rectangle 2,6 12,14' -fill black -draw 'rectangle 6,1 16,9' "$out/OrderFront.png"
glyph UndoTool '↶'
glyph RedoTool '↷'
# The page and section steps of the status bar, the recorder's tabs and the
# workbench control.
glyph NavSect- '«'
glyph NavPage- '‹'
glyph NavPage+ '›'
glyph NavSect+ '»'
glyph Stop '■' DejaVu-Sans 11
convert -size 18x16 xc:none -fill black -draw 'polygon 9,3 9,13 2,8' -draw 'polygon 16,3 16,13 9,8' "$out/Rewind.png"
glyph WorkbenchDrawing '✎'
glyph WorkbenchFavorites '★'
glyph WorkbenchFormat '¶'
glyph WorkbenchSearch '⚲'
glyph WorkbenchTags '⚑'
glyph WorkbenchTemplates '▤'
glyph WorkbenchMessageOff '✉'
convert -size 18x16 xc:none -fill black -font DejaVu-Sans -pointsize 13 -gravity center -annotate +0+0 '✉' \
    -fill '#d03030' -stroke none -draw 'circle 15,3 15,5.5' "$out/WorkbenchMessageOn.png"
