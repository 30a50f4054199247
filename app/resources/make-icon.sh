#!/usr/bin/env bash
# Draws the program's icon (the receiver's picture in small: waterfall, spectrum line,
# tuning cursor) at 256 and 48 pixels. Run again after changing it; the PNGs are kept.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
    -fill '#101828' -draw 'roundrectangle 8,8 247,247 36,36' \
    -fill '#1d3b8f' -draw 'rectangle 28,150 227,215' \
    -fill '#2a47a8' -draw 'rectangle 28,164 227,173' -draw 'rectangle 28,192 227,201' \
    -fill '#e0a030' -draw 'rectangle 110,150 145,215' \
    -fill '#f4f4f4' -draw 'rectangle 120,150 135,215' \
    -fill none -stroke '#3cdc3c' -strokewidth 9 -draw 'stroke-linejoin round stroke-linecap round polyline 28,128 52,122 70,126 88,112 104,96 116,52 128,36 140,52 152,96 168,112 186,120 204,124 228,126' \
    -stroke '#f0e040' -strokewidth 6 -draw 'stroke-dasharray 10 8 line 128,24 128,222' \
    telvane-256.png
convert telvane-256.png -resize 48x48 telvane-48.png
