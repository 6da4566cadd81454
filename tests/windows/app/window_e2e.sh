#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: Cartivo.exe under wine64 on a virtual display with openbox, driven with xdotool
# as a user would, in a Wine prefix of its own (C: is its drive_c). The first-run question and
# its answers; the main window, left as a screenshot and compared with the Linux build's on the
# same display; a Run of a stand-in emulator (the host tests' program_stand_in.exe, as
# C:\Jeux été\genem.exe), which logs its command line and current folder; a packed Run through
# pkunzip.exe, the unpacked image there when the stand-in starts; Quit
# writing Cartivo.ini in the start folder in the ANSI code page, and the next start reading it;
# a second start handing its image to the open window.
# Usage: window_e2e.sh WINDOWS_BUILD LINUX_CARTIVO ARTEFACT_DIR
set -euo pipefail
build="$(realpath "$1")"
linux_cartivo="$(realpath "$2")"
artefacts="$3"
mkdir -p "$artefacts"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$build/bin"

source "$here/../wine_work.sh"
# Besides what wine_work.sh ends: the window manager and the Linux build's window.
trap 'kill "${wm:-}" "${linux:-}" 2>/dev/null || true; cleanup' EXIT
source "$here/../../../scripts/virtual_display.sh"
source "$here/../../support/window_steps.sh"
source "$here/layout_compare.sh"
# What the screen showed when a step failed, for a person to look at.
fail() {
    import -window root "$artefacts/windows-failure.png" 2>/dev/null || true
    echo "FAIL: $*" >&2
    exit 1
}
for tool in openbox xclip xdotool import compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test.sh installs it)"
done
# xdotool types é only in a UTF-8 locale; Wine takes the C locale's as English, United States,
# whose ANSI code page is Windows-1252.
export LC_ALL=C.UTF-8
title='Sega Genesis Cartivo 1.3 for Genem 0.17 DOS'
header="[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE"

# Before the first Wine program, which starts the desktop process that draws every window.
start_virtual_display "$work"
unset QT_QPA_PLATFORM
start_window_manager openbox
"$wine" "$bin/Cartivo.exe" --version >/dev/null 2>&1 || fail "Cartivo.exe --version failed"
# The one-window rule keeps its lock in %LOCALAPPDATA%\Cartivo when that folder is the user's
# alone. Wine makes folders 0755 and reads their access lists from the Unix mode, so that
# everybody may look in; on Windows the folder inherits the profile's list, the user's alone.
own="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Cartivo"
mkdir -p "$own"
chmod 700 "$own"

c="$WINEPREFIX/drive_c"
start="$c/Cartivo"
emulator="$c/Jeux été"
mkdir -p "$start" "$emulator" "$c/ROMS"
cp "$bin/program_stand_in.exe" "$emulator/genem.exe"
log="$emulator/genem.exe.started"
printf 'cartridge image' > "$c/ROMS/SONIC.BIN"
python3 - "$c/ROMS/MY GAME.ZIP" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("game.bin", "packed cartridge image")
PY

# Waits for the stand-in's log to be whole: its two lines.
wait_for_log() {
    for _ in $(seq 300); do
        [ -f "$log" ] && [ "$(wc -l <"$log")" -eq 2 ] && return 0
        sleep 0.1
    done
    fail "the stand-in emulator did not start: no $log"
}
# The id of the visible window with exactly this title, once it shows within SECONDS. Wine
# makes and drops windows of its own as it starts, which xdotool's --sync can trip over.
window_within() {  # window_within SECONDS TITLE
    local end=$((SECONDS + $1)) id
    while [ "$SECONDS" -lt "$end" ]; do
        id="$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1)" || true
        [ -n "$id" ] && echo "$id" && return 0
        sleep 0.2
    done
    return 1
}
# Starts Cartivo.exe in the start folder, with its process in $app.
start_cartivo() {  # start_cartivo [IMAGE]
    (cd "$start" && exec "$wine" "$bin/Cartivo.exe" "$@" >"$work/cartivo.out" 2>&1) &
    app=$!
}
# The text a box shows, as Ctrl+C copies it, with the box's line ends made LF.
box_text() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
    xdotool key --clearmodifiers ctrl+c
    sleep 0.5
    timeout 10 xclip -o -selection clipboard | tr -d '\r'
}
line="---------------------------"
expect_box() {  # expect_box BOX TITLE BUTTONS TEXT_LINE...
    local box="$1" title="$2" buttons="$3"
    shift 3
    printf '%s\n' "$line" "$title" "$line" "$@" "$line" "$buttons" "$line" >"$work/expected-box"
    box_text "$box" >"$work/box" || fail "the box \"$title\" copied nothing"
    diff "$work/expected-box" "$work/box" >&2 || fail "the box \"$title\" does not show its text"
}
# Replaces the text of the box at that point with the given text, pasted from the clipboard:
# xdotool types a character outside the keyboard's map by remapping a key for it, which
# Wine's windows do not always see in time, and Wine drops some keys typed fast.
paste_into() {  # paste_into X Y TEXT
    printf '%s' "$3" | xclip -selection clipboard 2>/dev/null
    click_at "$1" "$2"
    xdotool key --clearmodifiers ctrl+a BackSpace ctrl+v
    sleep 0.3
}
# Runs and checks what the stand-in logged: its command line and folder.
run_and_expect() {  # run_and_expect COMMAND_LINE FOLDER
    rm -f "$log"
    click_at 272 229  # Run
    wait_for_log
    printf '%s\n' "$@" | diff - "$log" >&2 || fail "the stand-in emulator logged other things"
    # The emulator took the focus, as it starts in a normal window: the user comes back.
    sleep 0.5
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    sleep 0.3
}

echo "first start: the question about Cartivo.ini; Cancel ends Cartivo.exe and writes nothing"
start_cartivo
box="$(window_within 60 'Ouch!')" || fail "no first-run question: $(cat "$work/cartivo.out")"
import -window "$box" "$artefacts/windows-first-run-box.png"
expect_box "$box" 'Ouch!' "OK   Cancel   " 'Cartivo.ini not found !' \
    'Must be in the same directory of Genesis Cartivo !' \
    'Create new Cartivo.ini with default configuration ?'
xdotool key Escape
timeout 30 tail --pid="$app" -f /dev/null || fail "Cancel did not end Cartivo.exe"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "Cancel ended Cartivo.exe with status $status"
[ -z "$(ls -A "$start")" ] || fail "Cancel left $(ls -A "$start") in the start folder"

echo "OK writes the default settings into the start folder, then the missing emulator is said"
start_cartivo
box="$(window_within 60 'Ouch!')" || fail "no first-run question"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
box="$(window_within 30 'Check your config !')" || fail "no box about the missing emulator"
expect_box "$box" 'Check your config !' "OK   " 'GENEM.EXE not found at:' \
    'C:\SEGA\GENESIS\GENEM.EXE' 'Enter the good path in Genesis Cartivo !'
xdotool key Return
printf '%s\r\n' "$header" 'C:\SEGA\GENESIS\GENEM.EXE' "1 - USA text in game" 2 0 0 100 100 \
    0 0 0 >"$work/default.ini"
cmp "$work/default.ini" "$start/Cartivo.ini" || fail "Cartivo.ini does not hold the defaults"
main="$(window_within 30 "$title")" || fail "no main window"
sleep 1
import -window "$main" "$artefacts/windows-main-window.png"

echo "the main window's layout against the Linux build's"
compare_with_linux "$linux_cartivo" "$work/default.ini" "$artefacts/windows-main-window.png" \
    "$artefacts"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"

echo "Run starts the emulator in its folder with the options' command line"
paste_into 220 186 'C:\Jeux été\genem.exe'  # Text4
paste_into 220 106 'C:\ROMS\SONIC.BIN'      # Text1
run_and_expect 'genem.exe -frame 2 -nojoy C:\ROMS\SONIC.BIN' 'C:\Jeux été'
# The options reach the command line: Japanese text, 5 frames, no sound, Z80 on, the joypad.
click_at 60 106                                # Combo1, then its next entry
xdotool key Down
sleep 0.3
# The frames bar's right arrow, three times, each click apart from the last, not a double one.
for _ in 1 2 3; do click_at 137 144; sleep 0.6; done
click_at 24 224                                # Check2, no sound
click_at 24 184                                # Check4, Z80 on
click_at 272 144                               # Check5, the joypad
paste_into 220 106 'C:\ROMS\SONIC.BIN'
import -window "$main" "$artefacts/windows-main-window-options.png"
run_and_expect 'genem.exe -nosound -japan -frame 5 -z80 C:\ROMS\SONIC.BIN' 'C:\Jeux été'

echo "a packed Run: pkunzip.exe unpacks the archive into C:\\CV.TMP before the emulator starts"
# A blank in the archive's name: pkunzip.exe reads its command line whole, as the launcher wrote
# it.
paste_into 220 106 'C:\ROMS\MY GAME.ZIP'
run_and_expect 'genem.exe -nosound -japan -frame 5 -z80 C:\CV.TMP\GAME.BIN' 'C:\Jeux été'
# The launcher keeps the folder until Quit: what the stand-in was given is there.
[ "$(cat "$c/CV.TMP/GAME.BIN")" = "packed cartridge image" ] || fail "the image was not unpacked"

echo "Quit writes Cartivo.ini in the start folder, in Windows-1252"
quit_and_wait "$app"
app=""
[ ! -e "$c/CV.TMP" ] || fail "Quit left the unpack folder"
# The window's place (lines 7 and 8) is where openbox put it.
printf '%s\r\n' "$header" $'C:\\Jeux \xe9t\xe9\\genem.exe' "2 - Japanese text in game" 5 1 1 \
    1 0 1 >"$work/saved.ini"
without_place() { sed '7,8d' "$1"; }
without_place "$start/Cartivo.ini" | cmp - "$work/saved.ini" ||
    fail "Cartivo.ini holds: $(od -c "$start/Cartivo.ini" | head -20)"
sed -n '7,8p' "$start/Cartivo.ini" | grep -qvEx $' ?-?[0-9]+\r' &&
    fail "Cartivo.ini holds no window place: $(sed -n '7,8p' "$start/Cartivo.ini")"

echo "the next start reads Cartivo.ini back: no question, and Run starts the same emulator"
# With an image on the command line whose name the ANSI code page holds, as main's words would.
printf 'accented cartridge image' > "$c/ROMS/été.bin"
start_cartivo 'C:\ROMS\été.bin'
main="$(window_within 60 "$title")" || fail "no main window on the next start"
sleep 1
xdotool search --onlyvisible --name '^Ouch!$' >/dev/null && fail "the question came again"
run_and_expect 'genem.exe -nosound -japan -frame 5 -z80 C:\ROMS\été.bin' 'C:\Jeux été'

echo "a second start hands its image to the window that is open, and ends"
status=0
(cd "$start" && timeout 60 "$wine" "$bin/Cartivo.exe" 'C:\ROMS\SONIC.BIN' \
    >"$work/second.out" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$work/second.out")"
[ "$(xdotool search --onlyvisible --name "^$title\$" | wc -l)" -eq 1 ] ||
    fail "the second start opened a window of its own"
run_and_expect 'genem.exe -nosound -japan -frame 5 -z80 C:\ROMS\SONIC.BIN' 'C:\Jeux été'
quit_and_wait "$app"
app=""
# A path that does not end in zip, typed, unticks ZIP support; all else is as read.
printf '%s\r\n' "$header" $'C:\\Jeux \xe9t\xe9\\genem.exe' "2 - Japanese text in game" 5 1 1 \
    0 0 1 >"$work/saved-again.ini"
without_place "$start/Cartivo.ini" | cmp - "$work/saved-again.ini" ||
    fail "the second Quit wrote: $(od -c "$start/Cartivo.ini" | head -20)"
echo "1 passed, 0 failed"
