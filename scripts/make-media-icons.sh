#!/usr/bin/env bash
# Draws the sign of a missing audio file (32 x 32 PNG) and the snapshot
# button into app/Resources/images, and makes the snapshot countdown tick
# (app/Resources/sounds) with Python. Images are drawn
# with ImageMagick; the audio note's loudspeaker is the
# toolbar's "Audio" picture (make-toolbar-icons.sh). Run again after changing
# the drawing.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/app/Resources/images"
icon() { convert -size 32x32 xc:none -strokewidth 1.5 "$@"; }

icon -fill '#f4f4f4' -stroke '#777' -draw 'polygon 7,3 20,3 26,9 26,29 7,29' \
     -fill '#ddd' -draw 'polygon 20,3 20,9 26,9' \
     -fill none -stroke '#c03030' -strokewidth 2.5 -draw 'line 11,13 22,24' -draw 'line 22,13 11,24' \
     "$out/MissingFile.png"

# The snapshot sheet's start button (64 x 64): a camera on a round button,
# darker while pressed.
button() {
    convert -size 64x64 xc:none -fill "$1" -stroke '#555' -strokewidth 1.5 -draw 'circle 32,32 32,2' \
        -fill '#333' -stroke none -draw 'roundrectangle 16,23 48,45 4,4' -draw 'rectangle 26,19 38,24' \
        -fill '#ddd' -draw 'circle 32,34 32,27' -fill '#333' -draw 'circle 32,34 32,31' \
        -fill '#e04040' -draw 'circle 43,27 43,25.5' "$out/$2"
}
button '#f0f0f0' 'Snapshot Normal.png'
button '#b8b8b8' 'Snapshot Pressed.png'

# The countdown's tick: 80 ms of a 1,320 Hz tone fading out, 16-bit mono WAV.
python3 - "$(dirname "$out")/sounds/Snapshot Countdown.wav" <<'PY'
import math, struct, sys, wave
rate, length = 22050, int(22050 * 0.08)
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(b"".join(
        struct.pack("<h", int(12000 * (1 - i / length) * math.sin(2 * math.pi * 1320 * i / rate)))
        for i in range(length)))
PY
