#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the directory list's two 16 x 16 folder icons in the period's 16 colours.
# Run from anywhere; writes folder-closed16.png and folder-open16.png beside this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
yellow='rgb(255,255,0)'
olive='rgb(128,128,0)'
black='rgb(0,0,0)'
white='rgb(255,255,255)'

# A closed folder: a tab above a yellow body, lit along its top, shaded along its right.
convert -size 16x16 xc:none -strip +antialias \
    -stroke "$black" -fill "$yellow" -draw 'rectangle 1,2 6,4' \
    -draw 'rectangle 0,4 14,14' \
    -stroke "$white" -draw 'line 1,5 13,5' -draw 'line 1,5 1,13' \
    -stroke "$olive" -draw 'line 13,6 13,13' -draw 'line 2,13 13,13' \
    PNG32:folder-closed16.png

# An open folder: the olive inside of the folder behind a yellow front leaning back.
convert -size 16x16 xc:none -strip +antialias \
    -stroke "$black" -fill "$olive" -draw 'rectangle 1,2 6,4' \
    -draw 'rectangle 0,4 13,14' \
    -fill "$yellow" -draw 'polygon 0,14 3,8 15,8 12,14' \
    -stroke "$white" -draw 'line 4,9 14,9' \
    PNG32:folder-open16.png
