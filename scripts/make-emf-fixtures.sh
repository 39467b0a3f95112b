#!/usr/bin/env bash
# Makes the EMF fixtures of the picture importer's tests with LibreOffice,
# which CI does not install: each committed SVG drawing in
# tests/fixtures/emf/libreoffice is converted to EMF, and that EMF to a PNG by
# LibreOffice's own import, trimmed of the page around the drawing. The tests
# compare our drawing of each EMF with that PNG.
set -euo pipefail
cd "$(dirname "$0")/../tests/fixtures/emf/libreoffice"
home=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$home" "$work"' EXIT
for svg in *.svg; do
    name=${svg%.svg}
    HOME=$home soffice --headless --convert-to emf --outdir . "$svg" > /dev/null
    HOME=$home soffice --headless --convert-to png --outdir "$work" "$name.emf" > /dev/null
    convert "$work/$name.png" -trim +repage "$name.png"
done
