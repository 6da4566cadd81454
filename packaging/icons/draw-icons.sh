#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the menu icons of the hicolor theme, in the look of the 32 x 32 window icon: white
# "CV" on navy above a yellow and a red band. Each size is drawn at its own scale rather than
# shrunk from the largest, so the small ones stay sharp; the larger ones get the raised edge of
# a period button. Needs ImageMagick and Liberation Sans; run it again after changing it and
# commit the pictures.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
id=io.github.cartivo.cartivo
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
bold=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
navy='#000080' yellow='#FFD020' red='#FF4020' white='#FFFFFF' light='#C0C0C0' shadow='#404040'
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Pixel rows as fractions of the side, as in the window icon: letters from 5/32 to 20/32,
# yellow 22/32 to 26/32, red 26/32 to 28/32.
draw() {
    local size=$1 edge=$2 face=$3
    local inner=$((size - 2 * edge))
    local top=$((edge + inner * 5 / 32)) bottom=$((edge + inner * 20 / 32))
    local yellowTop=$((edge + inner * 22 / 32)) redTop=$((edge + inner * 26 / 32))
    local redEnd=$((edge + inner * 28 / 32))
    local left=$((edge + inner * 2 / 32)) right=$((edge + inner * 30 / 32))
    local boxWidth=$((right - left)) boxHeight=$((bottom - top))
    convert -background none -fill "$white" -font "$face" -pointsize 400 label:CV -trim +repage \
        -resize "${boxWidth}x${boxHeight}!" "$work/letters.png"
    local out="$here/hicolor/${size}x${size}/apps"
    mkdir -p "$out"
    local frame=()
    if [ "$edge" -gt 0 ]; then
        # A raised edge: light face, white on the top and left, dark on the bottom and right.
        local e1=$((edge / 3)) far=$((size - 1))
        frame=(-fill "$light" -draw "rectangle 0,0 $far,$far"
               -fill "$white" -draw "polygon 0,0 $far,0 $((far - e1)),$e1 $e1,$e1 $e1,$((far - e1)) 0,$far"
               -fill "$shadow" -draw "polygon $far,$far 0,$far $e1,$((far - e1)) $((far - e1)),$((far - e1)) $((far - e1)),$e1 $far,0")
    fi
    convert -size "${size}x${size}" xc:none "${frame[@]}" \
        -fill "$navy" -draw "rectangle $edge,$edge $((size - edge - 1)),$((size - edge - 1))" \
        -fill "$yellow" -draw "rectangle $edge,$yellowTop $((size - edge - 1)),$((redTop - 1))" \
        -fill "$red" -draw "rectangle $edge,$redTop $((size - edge - 1)),$((redEnd - 1))" \
        "$work/letters.png" -geometry "+$left+$top" -composite \
        -colors 16 -depth 8 -strip -define png:exclude-chunks=date,time "PNG8:$out/$id.png"
}

draw 16 0 "$bold"
draw 22 0 "$bold"
draw 24 0 "$bold"
draw 32 0 "$font"
draw 48 3 "$font"
draw 64 4 "$font"
draw 128 8 "$font"
draw 256 16 "$font"
