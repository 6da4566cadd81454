#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshot that the AppStream data offers to software centres: the main window at
# scale 2 (834 x 494, software centres ask for at least 620 pixels of width), with a packed
# image typed in, on a virtual display. Run it again after the window's look changes and commit
# docs/main-window-2x.png. Usage: screenshot.sh [CARTIVO]   (default build/bin/cartivo)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cartivo="$(realpath "${1:-$root/build/bin/cartivo}")"
shot="$root/docs/main-window-2x.png"

work="$(mktemp -d)"
cleanup() {
    kill "${app:-}" 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export CARTIVO_PREFIX="$work/prefix"
c="$CARTIVO_PREFIX/drive_c"
mkdir -p "$c/SEGA/GENESIS" "$c/ROMS"
printf 'x' >"$c/SEGA/GENESIS/GENEM.EXE"
printf 'x' >"$c/ROMS/GAME.ZIP"
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\SEGA\GENESIS\GENEM.EXE' \
    "1 - USA text in game" 2 0 0 100 100 0 0 0 >"$c/Cartivo.ini"

source "$root/scripts/virtual_display.sh"
start_virtual_display "$work"
unset QT_QPA_PLATFORMTHEME GTK_THEME QT_STYLE_OVERRIDE
(cd "$c" && exec env QT_SCALE_FACTOR=2 "$cartivo" 2>/dev/null) &
app=$!
main="$(timeout 20 xdotool search --sync --onlyvisible --name '^Sega Genesis Cartivo 1.3 for Genem 0.17 DOS$' | head -n 1)"
sleep 0.5
# The Cartridge Slot, in the window's pixels at scale 2; the focus then moves on, so that no
# text cursor blinks in the picture.
xdotool mousemove --window "$main" 440 212 click 1
sleep 0.3
xdotool type --delay 10 'C:\ROMS\GAME.ZIP'
xdotool key Tab
sleep 0.5
import -window "$main" -strip "$shot"
echo "$shot: $(identify -format '%wx%h' "$shot")"
