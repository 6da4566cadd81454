#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: cartridge images handed to Cartivo from outside, on a virtual display. The
# command line with and without a display, a real X drag and drop from another program, a
# second start in the same folder, and a start after a killed one.
# Usage: open_image_e2e.sh CARTIVO DRAG_SOURCE
set -euo pipefail
cartivo="$1"
drag_source="$2"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
c="$CARTIVO_PREFIX/drive_c"
roms="$work/roms"
mkdir -p "$c/EMU" "$roms/Emu2" "$CARTIVO_PREFIX/dosdevices"
ln -s ../drive_c "$CARTIVO_PREFIX/dosdevices/c:"
ln -s / "$CARTIVO_PREFIX/dosdevices/z:"
ln -s "$roms" "$CARTIVO_PREFIX/dosdevices/d:"
emulator='#!/bin/sh
printf "%s\n" "$@" > "$PWD/args.part"
mv "$PWD/args.part" "$PWD/args.txt"'
printf '%s\n' "$emulator" >"$c/EMU/genem.exe"
printf '%s\n' "$emulator" >"$roms/Emu2/GENEM.EXE"
chmod +x "$c/EMU/genem.exe" "$roms/Emu2/GENEM.EXE"
(cd "$work" && printf 'cartridge image' >game.bin && zip -q "$roms/game.zip" game.bin)
printf 'second' >"$roms/second.bin"
printf 'third' >"$roms/third.bin"
# A name that is not UTF-8, as old archives and disks have them: café.bin in Windows-1252.
latin_name="caf"$'\xe9'".bin"
printf 'latin' >"$roms/$latin_name"
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\EMU\genem.exe' \
    "1 - USA text in game" 2 0 0 100 100 0 0 0 >"$c/Cartivo.ini"

cleanup() {
    for pid in "${app:-}" "${other:-}" "${source_pid:-}" "${xvfb:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "help, version and misuse are answered without a display, and write nothing"
mkdir "$work/empty"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM CARTIVO_PREFIX="$work/unmade")
out="$(cd "$work/empty" && "${no_display[@]}" "$cartivo" --help)" || fail "--help ended with $?"
grep -q '^Usage: cartivo \[IMAGE\]$' <<<"$out" || fail "--help printed: $out"
out="$(cd "$work/empty" && "${no_display[@]}" "$cartivo" --version)" || fail "--version ended with $?"
[ "$out" = "Cartivo 1.3" ] || fail "--version printed: $out"
for misuse in "--bogus" "one.bin two.bin"; do
    status=0
    # shellcheck disable=SC2086  # the words are the arguments
    (cd "$work/empty" && "${no_display[@]}" "$cartivo" $misuse >"$work/out" 2>"$work/err") || status=$?
    [ "$status" -eq 2 ] || fail "cartivo $misuse ended with $status, not 2"
    [ ! -s "$work/out" ] || fail "cartivo $misuse printed to standard output: $(cat "$work/out")"
    grep -q '^Usage: cartivo \[IMAGE\]$' "$work/err" || fail "cartivo $misuse said: $(cat "$work/err")"
done
[ -z "$(ls -A "$work/empty")" ] || fail "the answers wrote $(ls -A "$work/empty")"
[ ! -e "$work/unmade" ] || fail "the answers made a prefix"

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
start_virtual_display "$work"
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_steps.sh"
title='Sega Genesis Cartivo 1.3 for Genem 0.17 DOS'
wait_window() {
    timeout 20 bash -c "$(declare -f window_named); window_named '$1'" || fail "no window \"$1\""
}
main_windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }
boxes() { xdotool search --onlyvisible --name '^Cartivo$' 2>/dev/null | wc -l; }
# Runs and gives what the emulator in the folder got, one word a line.
run_and_read() {
    rm -f "$1/args.txt"
    click_at 272 229
    for _ in $(seq 100); do [ -f "$1/args.txt" ] && break; sleep 0.1; done
    [ -f "$1/args.txt" ] || { import -window root "${ARTEFACTS:-/tmp}/open-image-failure.png"; fail "Run did not start the emulator in $1; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd "|")"; }
    tr '\n' ' ' <"$1/args.txt"
}
# A drop is answered to the program that dragged before the slot is filled, so a Run may come
# first: Runs until the emulator in the folder gets the words, as a user would press it again.
run_expecting() {
    local got=""
    for _ in $(seq 20); do
        got="$(run_and_read "$1")"
        [ "$got" = "$2" ] && return 0
    done
    fail "the emulator in $1 got $got, not $2"
}
# Drags the files from another program onto the Cartridge Slot, through the X drag-and-drop
# protocol; the other program's word on the drop's end is left in $dropped.
drag_onto_slot() {
    end_drag_source
    : >"$work/drag.out"
    "$drag_source" "$@" >"$work/drag.out" &
    source_pid=$!
    local source
    source="$(wait_window 'Drag source')"
    xdotool mousemove --sync --window "$source" 80 60 mousedown 1
    sleep 0.3
    # Through a few points, as a hand moves, so each window on the way hears of the drag.
    for step in 70 50 30 10 0; do
        xdotool mousemove --window "$main" $((220 + step * 4)) $((106 + step * 3))
        sleep 0.2
    done
    xdotool mouseup 1
    for _ in $(seq 100); do [ -s "$work/drag.out" ] && break; sleep 0.1; done
    dropped="$(cat "$work/drag.out")"
}
end_drag_source() {
    [ -n "${source_pid:-}" ] || return 0
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
    source_pid=""
}

echo "cartivo IMAGE: the image's DOS path is in the slot, ZIP support ticked, and Run unpacks it"
cd "$c"
"$cartivo" "$roms/game.zip" &
app=$!
main="$(wait_window "$title")"
xdotool windowfocus --sync "$main"
[ "$(run_and_read "$c/EMU")" = '-frame 2 -nojoy C:\CV.TMP\GAME.BIN ' ] ||
    fail "the emulator got $(cat "$c/EMU/args.txt")"
[ "$(cat "$c/CV.TMP/GAME.BIN")" = "cartridge image" ] || fail "the image was not unpacked"

echo "a second start in the same folder hands its image, given relative, to the first window"
cp "$c/Cartivo.ini" "$work/settings-before"
status=0
"$cartivo" ../../roms/second.bin || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
[ "$(main_windows)" -eq 1 ] || fail "$(main_windows) main windows show"
cmp -s "$c/Cartivo.ini" "$work/settings-before" || fail "the second start wrote Cartivo.ini"
[ "$(run_and_read "$c/EMU")" = '-frame 2 -nojoy D:\second.bin ' ] ||
    fail "after the second start the emulator got $(cat "$c/EMU/args.txt")"
echo "  and one without an image only brings the window to the front"
"$cartivo" || fail "the start without an image ended with $?"
[ "$(main_windows)" -eq 1 ] || fail "$(main_windows) main windows show"

echo "drag and drop: the emulator goes into its path, an image into the slot, the first of two"
xdotool windowfocus --sync "$main"
drag_onto_slot "$roms/Emu2/GENEM.EXE"
[ "$dropped" = copy ] || fail "the emulator's drop was refused"
run_expecting "$roms/Emu2" '-frame 2 -nojoy D:\second.bin '

drag_onto_slot "$roms/third.bin" "$roms/game.zip"
[ "$dropped" = copy ] || fail "the image's drop was refused"
run_expecting "$roms/Emu2" '-frame 2 -nojoy D:\third.bin '
echo "  a file that is not local is refused, and the slot keeps its image"
drag_onto_slot "https://example.com/remote.bin"
[ "$dropped" = ignored ] ||
    fail "the drop of a remote file was not refused"
[ "$(run_and_read "$roms/Emu2")" = '-frame 2 -nojoy D:\third.bin ' ] ||
    fail "after the refused drop the emulator got $(cat "$roms/Emu2/args.txt")"

echo "  a path dragged as text, as from a terminal, is its file; other text is refused"
drag_onto_slot --text "$roms/second.bin"
[ "$dropped" = copy ] || fail "the drop of a path as text was refused"
run_expecting "$roms/Emu2" '-frame 2 -nojoy D:\second.bin '
drag_onto_slot --text "Sonic the Hedgehog"
[ "$dropped" = ignored ] || fail "the drop of text that is no path was taken"
[ "$(run_and_read "$roms/Emu2")" = '-frame 2 -nojoy D:\second.bin ' ] ||
    fail "after the refused text the emulator got $(cat "$roms/Emu2/args.txt")"

echo "a flood of second starts with files that are gone: one box at a time, the latest last"
starts=()
for i in $(seq 20); do
    "$cartivo" "/nonexistent/$i.bin" &
    starts+=($!)
done
for pid in "${starts[@]}"; do
    wait "$pid" || fail "a second start ended with $?"
done
wait_window Cartivo >/dev/null
# Answers the boxes as they show, each once time was given for any other to open beside it.
for answered in $(seq 0 20); do
    sleep 1
    [ "$(boxes)" -le 1 ] || fail "$(boxes) boxes show at once, after $answered answered"
    [ "$(boxes)" -eq 1 ] || break
    xdotool windowfocus --sync "$(window_named Cartivo)" key Return
done
# The first, and the latest, which waited for it; those between are no longer asked for.
[ "$answered" -le 2 ] || fail "$answered boxes one after another"
xdotool windowfocus --sync "$main"
[ "$(run_and_read "$roms/Emu2")" = '-frame 2 -nojoy D:\second.bin ' ] ||
    fail "after the flood the emulator got $(cat "$roms/Emu2/args.txt")"

echo "a killed first Cartivo does not block the next start"
end_drag_source
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=""
ls "$XDG_RUNTIME_DIR"/cartivo-*.socket >/dev/null 2>&1 || fail "the killed start left no socket to test with"
"$cartivo" "$roms/second.bin" &
app=$!
main="$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name "^$title\$" | head -n 1)" ||
    fail "no window after the killed start"
xdotool windowfocus --sync "$main"
# The killed one saved nothing: the emulator is the stored one again.
[ "$(run_and_read "$c/EMU")" = '-frame 2 -nojoy D:\second.bin ' ] ||
    fail "after the restart the emulator got $(cat "$c/EMU/args.txt")"
echo "a name that is not UTF-8, handed over or on the command line, reaches the emulator as is"
"$cartivo" "$roms/$latin_name" || fail "the start handing $latin_name ended with $?"
[ "$(run_and_read "$c/EMU")" = "-frame 2 -nojoy D:\\$latin_name " ] ||
    fail "after the hand-over of $latin_name the emulator got $(cat "$c/EMU/args.txt")"
quit_and_wait "$app"
app=""

"$cartivo" "$roms/$latin_name" &
app=$!
main="$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name "^$title\$" | head -n 1)" ||
    fail "no window for $latin_name"
xdotool windowfocus --sync "$main"
[ "$(run_and_read "$c/EMU")" = "-frame 2 -nojoy D:\\$latin_name " ] ||
    fail "started with $latin_name, the emulator got $(cat "$c/EMU/args.txt")"
quit_and_wait "$app"
app=""

echo "a FIFO at the one-window lock is named in a box, and the window opens without the rule"
settings="$(realpath "$c/Cartivo.ini")"
lock="$XDG_RUNTIME_DIR/cartivo-$(printf %s "$settings" | sha256sum | cut -c1-32).lock"
rm -f "$lock"
mkfifo "$lock"
"$cartivo" &
app=$!
box="$(wait_window Cartivo)"
xdotool windowfocus --sync "$box" key Return
main="$(wait_window "$title")"
[ -p "$lock" ] || fail "the FIFO at the lock was replaced"
quit_and_wait "$app"
app=""
rm -f "$lock"

echo "without a runtime folder of one's own the window opens without the rule"
mkdir -p "$work/tmp"
taken="$work/tmp/runtime-$(id -un)"
mkdir -m 0777 "$taken"
chmod 0777 "$taken"
[ "$(id -u)" -eq 0 ] && chown nobody "$taken"
(unset XDG_RUNTIME_DIR; TMPDIR="$work/tmp" exec "$cartivo" 2>"$work/no-runtime.err") &
app=$!
main="$(wait_window "$title")"
[ "$(boxes)" -eq 0 ] || fail "a box shows at a start without a runtime folder"
[ -z "$(ls -A "$taken")" ] || fail "something was made in another user's folder: $(ls -A "$taken")"
grep -q 'no runtime folder of your own' "$work/no-runtime.err" ||
    fail "standard error says: $(cat "$work/no-runtime.err")"
quit_and_wait "$app"
app=""
echo "1 passed, 0 failed"
