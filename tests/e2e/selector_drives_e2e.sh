#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end, under openbox on a virtual display: drives linked while Cartivo runs are picked in
# the cartridge selector, once by showing it again and once by opening its drive list, and the
# file picked reaches the emulator by its DOS path.
# Usage: selector_drives_e2e.sh CARTIVO
set -euo pipefail
cartivo="$1"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
c="$CARTIVO_PREFIX/drive_c"
mkdir -p "$c/EMU" "$CARTIVO_PREFIX/dosdevices" "$work/roms" "$work/more"
ln -s ../drive_c "$CARTIVO_PREFIX/dosdevices/c:"
ln -s / "$CARTIVO_PREFIX/dosdevices/z:"
printf '%s\n' '#!/bin/sh' 'printf "%s\n" "$@" > "$PWD/args.part"' \
    'mv "$PWD/args.part" "$PWD/args.txt"' >"$c/EMU/genem.exe"
chmod +x "$c/EMU/genem.exe"
printf 'x' >"$work/roms/SONIC.BIN"
printf 'x' >"$work/more/STREETS.MD"
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\EMU\genem.exe' \
    "1 - USA text in game" 2 0 0 100 100 0 0 0 >"$c/Cartivo.ini"

cleanup() {
    for pid in "${app:-}" "${wm:-}" "${xvfb:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
start_virtual_display "$work"
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_steps.sh"
start_window_manager openbox

wait_window() {
    timeout 20 bash -c "$(declare -f window_named); window_named '$1'" || fail "no window \"$1\""
}
selector_title='Select a Sega Megadrive/Genesis Cartridge Image...'
open_selector() {
    xdotool windowactivate --sync "$main"
    click_at 400 104  # "..." beside the Cartridge Slot
    selector="$(wait_window "$selector_title")"
    xdotool windowactivate --sync "$selector"
    sleep 0.3
}
# Clicks a point in the selector's client pixels.
click_in_selector() { xdotool mousemove --window "$selector" "$1" "$2" click "${3:-1}"; sleep 0.3; }
# A double click on the file list's first file hands it over and hides the selector.
pick_first_file() {
    xdotool mousemove --window "$selector" 220 27 click --repeat 2 --delay 80 1
    sleep 0.5
    ! xdotool search --onlyvisible --name '^Select a Sega' >/dev/null || fail "the selector stayed open"
}
run_and_read() {
    rm -f "$c/EMU/args.txt"
    click_at 272 229
    for _ in $(seq 100); do [ -f "$c/EMU/args.txt" ] && break; sleep 0.1; done
    [ -f "$c/EMU/args.txt" ] || fail "Run did not start the emulator"
    tail -n 1 "$c/EMU/args.txt"
}

cd "$c"
"$cartivo" &
app=$!
main="$(wait_window 'Sega Genesis Cartivo 1.3 for Genem 0.17 DOS')"

echo "a drive linked while the selector is hidden is there when it is shown again"
open_selector
click_in_selector 456 204  # Cancel
ln -s "$work/roms" "$CARTIVO_PREFIX/dosdevices/d:"
open_selector
# From the text box back to the drive list, and one drive down from c: with the list closed.
click_in_selector 324 164
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Down
sleep 0.5
pick_first_file
picked="$(run_and_read)"
[ "$picked" = 'D:\SONIC.BIN' ] || fail "the emulator got $picked, not D:\\SONIC.BIN"

echo "a drive linked while the selector is up is there when its drive list is opened"
open_selector
ln -s "$work/more" "$CARTIVO_PREFIX/dosdevices/e:"
click_in_selector 76 27  # opens the drive list on d:
xdotool key --delay 150 Down Return
sleep 0.5
pick_first_file
picked="$(run_and_read)"
[ "$picked" = 'E:\STREETS.MD' ] || fail "the emulator got $picked, not E:\\STREETS.MD"

quit_and_wait "$app"
app=""
echo "1 passed, 0 failed"
