#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the built launcher on a virtual display, driven with xdotool as a user would.
# Usage: main_window_e2e.sh CARTIVO ARTEFACT_DIR
set -euo pipefail
cartivo="$1"
artefacts="$2"
mkdir -p "$artefacts"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
mkdir -p "$CARTIVO_PREFIX/drive_c/EMU" "$CARTIVO_PREFIX/drive_c/ROMS" "$CARTIVO_PREFIX/dosdevices"
ln -s ../drive_c "$CARTIVO_PREFIX/dosdevices/c:"
ln -s / "$CARTIVO_PREFIX/dosdevices/z:"
c="$CARTIVO_PREFIX/drive_c"
cat > "$c/EMU/genem.exe" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$@" > "$PWD/args.part"
mv "$PWD/args.part" "$PWD/args.txt"
SCRIPT
chmod +x "$c/EMU/genem.exe"
(cd "$work" && printf 'cartridge image' > game.bin && zip -q "$c/ROMS/GAME.ZIP" game.bin)

cleanup() {
    kill "${app:-}" 2>/dev/null || true
    kill "${other:-}" 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
start_virtual_display "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_steps.sh"
wait_for_file() {
    for _ in $(seq 100); do [ -f "$1" ] && return 0; sleep 0.1; done
    fail "$1 did not appear"
}

cd "$c"
"$cartivo" &
app=$!

echo "first start: the settings file is offered"
box="$(timeout 20 bash -c "$(declare -f window_named); window_named 'Ouch!'")" || fail "no Ouch! box"
xdotool windowfocus --sync "$box" key Return
box="$(timeout 20 bash -c "$(declare -f window_named); window_named 'Check your config !'")" ||
    fail "no missing-emulator warning"
xdotool windowfocus --sync "$box" key Return
main="$(timeout 20 bash -c "$(declare -f window_named); window_named 'Sega Genesis Cartivo 1.3 for Genem 0.17 DOS'")" ||
    fail "no main window"
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\SEGA\GENESIS\GENEM.EXE' \
    "1 - USA text in game" 2 0 0 100 100 0 0 0 > "$work/expected.ini"
cmp "$work/expected.ini" "$c/Cartivo.ini" || fail "Cartivo.ini does not hold the default lines"
xdotool windowfocus --sync "$main"

echo "Run with the emulator in C:\\EMU"
type_into 220 186 'C:\EMU\genem.exe'      # Text4
type_into 220 106 'C:\ROMS\SONIC.BIN'     # Text1
click_at 272 229                          # Run
wait_for_file "$c/EMU/args.txt"
printf '%s\n' -frame 2 -nojoy 'C:\ROMS\SONIC.BIN' | cmp - "$c/EMU/args.txt" ||
    fail "the emulator got $(cat "$c/EMU/args.txt")"
rm "$c/EMU/args.txt"

echo "Run a packed image"
type_into 220 106 'C:\ROMS\GAME.ZIP'
import -window "$main" "$artefacts/main-window.png"
click_at 272 229
wait_for_file "$c/EMU/args.txt"
printf '%s\n' -frame 2 -nojoy 'C:\CV.TMP\GAME.BIN' | cmp - "$c/EMU/args.txt" ||
    fail "the emulator got $(cat "$c/EMU/args.txt")"
[ "$(cat "$c/CV.TMP/GAME.BIN")" = "cartridge image" ] || fail "the image was not unpacked"

echo "A second window on the same drives leaves the unpack folder of the first alone"
mkdir -p "$c/OTHER" "$c/EMU2"
cp "$c/EMU/genem.exe" "$c/EMU2/genem.exe"
(cd "$work" && printf 'other image' > other.bin && zip -q "$c/ROMS/OTHER.ZIP" other.bin)
# Beside the first window, with ZIP support on.
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\EMU2\genem.exe' \
    "1 - USA text in game" 2 0 0 100 7800 1 0 0 > "$c/OTHER/Cartivo.ini"
(cd "$c/OTHER" && exec "$cartivo") &
other=$!
second="$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$other" --name '^Sega Genesis' | head -n 1)" ||
    fail "no second window"
main_before="$main"
main="$second"
xdotool windowfocus --sync "$main"
type_into 220 106 'C:\ROMS\OTHER.ZIP'
click_at 272 229
box="$(timeout 20 bash -c "$(declare -f window_named); window_named 'ZIP support'")" ||
    fail "the second window took the unpack folder without a word"
xdotool windowfocus --sync "$box" key Return
[ ! -e "$c/EMU2/args.txt" ] || fail "the second window's emulator started"
[ "$(cat "$c/CV.TMP/GAME.BIN")" = "cartridge image" ] || fail "the first window's image was taken"
[ ! -e "$c/CV.TMP/OTHER.BIN" ] || fail "the second window unpacked into the first one's folder"
quit_and_wait "$other"
[ "$(cat "$c/CV.TMP/GAME.BIN")" = "cartridge image" ] || fail "the second Quit cleared the folder"
main="$main_before"
xdotool windowfocus --sync "$main"

echo "Pick the cartridge in the cartridge selector, then Run"
rm "$c/EMU/args.txt"
click_at 400 104                          # "..." beside Text1
selector="$(timeout 20 bash -c "$(declare -f window_named); window_named 'Select a Sega Megadrive/Genesis Cartridge Image...'")" ||
    fail "no cartridge selector"
xdotool windowfocus --sync "$selector"
# Keyboard: from the drive list into the directory list, up to C:\, down into ROMS.
xdotool key --delay 100 Tab Home Return End Return
sleep 0.3
# Mouse: a double click on the first file hands it over and hides the selector.
xdotool mousemove --window "$selector" 220 27 click --repeat 2 --delay 80 1
sleep 0.5
xdotool search --onlyvisible --name '^Select a Sega' >/dev/null && fail "the selector stayed open"
import -window "$main" "$artefacts/main-window-picked.png"
click_at 272 229
wait_for_file "$c/EMU/args.txt"
printf '%s\n' -frame 2 -nojoy 'C:\CV.TMP\GAME.BIN' | cmp - "$c/EMU/args.txt" ||
    fail "the emulator got $(cat "$c/EMU/args.txt")"

echo "Quit saves the settings"
quit_and_wait "$app"
app=""
[ ! -e "$c/CV.TMP" ] || fail "Quit left the unpack folder"
sed -n 2p "$c/Cartivo.ini" | grep -qx $'C:\\\\EMU\\\\genem.exe\r' || fail "Text4 was not saved: $(sed -n 2p "$c/Cartivo.ini")"
sed -n 9p "$c/Cartivo.ini" | grep -qx $'1\r' || fail "ZIP support was not saved"
echo "A prefix that others may write into is refused at start-up, with a box naming it"
shared="$work/shared"
mkdir -p "$shared"
chmod 0777 "$shared"
CARTIVO_PREFIX="$shared" "$cartivo" &
app=$!
box="$(timeout 20 bash -c "$(declare -f window_named); window_named 'Cartivo'")" ||
    fail "no box about the shared prefix"
import -window "$box" "$artefacts/shared-prefix-box.png"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the launcher went on with a shared prefix"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 1 ] || fail "the refusal ended with status $status"
[ ! -e "$shared/dosdevices" ] || fail "drives were made in the shared prefix"
echo "1 passed, 0 failed"
