#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end under openbox: the desktop's close of the main window (wmctrl -c), SIGTERM and
# SIGHUP end the launcher as Quit does, with exit status 0, and one that comes while a box is
# up waits for the box; one during start-up, before the settings are read, ends it at once as
# before. Ctrl+C in a box puts the box's text on the clipboard.
# Usage: close_and_copy_e2e.sh CARTIVO
set -euo pipefail
cartivo="$1"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
c="$CARTIVO_PREFIX/drive_c"
mkdir -p "$c/EMU" "$CARTIVO_PREFIX/dosdevices" "$work/outside"
ln -s ../drive_c "$CARTIVO_PREFIX/dosdevices/c:"
printf 'x' > "$c/EMU/genem.exe"
printf 'x' > "$work/outside/game.bin"  # on no drive of Cartivo's

cleanup() {
    kill -9 "${app:-}" 2>/dev/null || true
    kill "${wm:-}" 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
start_virtual_display "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_steps.sh"
for tool in openbox wmctrl xclip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
start_window_manager openbox

header="[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE"
setting() { sed -n "${1}p" "$c/Cartivo.ini" | tr -d '\r'; }
shown() { xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

# Starts with settings whose first line only Quit writes back as the header, and with what a
# packed Run left in C:\CV.TMP; the arguments go to Cartivo.
start() {
    printf '%s\r\n' "written by hand" 'C:\EMU\genem.exe' "1 - USA text in game" 2 0 0 1890 1245 \
        0 0 0 > "$c/Cartivo.ini"
    mkdir -p "$c/CV.TMP"
    printf 'x' > "$c/CV.TMP/GAME.BIN"
    (cd "$c" && exec "$cartivo" "$@" 2>/dev/null) &
    app=$!
    main="$(timeout 20 bash -c "$(declare -f window_named); window_named 'Sega Genesis Cartivo 1.3 for Genem 0.17 DOS'")" ||
        fail "no main window"
    sleep 0.5
}
# Waits up to 30 s for the launcher to end, and checks that it ended as Quit ends it.
ended_as_quit() {  # ended_as_quit WHAT
    for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "$1 did not end the launcher"
    local status=0
    wait "$app" || status=$?
    app=""
    [ "$status" -eq 0 ] || fail "$1 ended the launcher with status $status"
    [ "$(setting 1)" = "$header" ] || fail "$1 did not save the settings"
    [ ! -e "$c/CV.TMP" ] || fail "$1 left C:\\CV.TMP"
}

for how in "wmctrl -c" SIGTERM SIGHUP; do
    echo "$how ends the launcher as Quit does"
    start
    click_at 22 224  # No sound
    case "$how" in
        "wmctrl -c") timeout 10 wmctrl -i -c "$main" || fail "wmctrl could not ask for the close" ;;
        SIGTERM) kill -TERM "$app" ;;
        SIGHUP) kill -HUP "$app" ;;
    esac
    ended_as_quit "$how"
    [ "$(setting 5)" = 1 ] || fail "$how saved No sound as $(setting 5)"
done

echo "Ctrl+C copies the box; a close that comes while it is up waits for it"
start "$work/outside/game.bin"
box="$(timeout 20 bash -c "$(declare -f window_named); window_named Cartivo")" ||
    fail "no box for the file on no drive"
sleep 0.3
timeout 10 xdotool windowactivate --sync "$box" || fail "the box could not be activated"
xdotool key --clearmodifiers ctrl+c
sleep 0.3
line="---------------------------"
printf '%s\n' "$line" Cartivo "$line" "No drive of Cartivo reaches $work/outside/game.bin." \
    "Add a drive for its folder, for instance:" \
    "ln -s $work/outside $CARTIVO_PREFIX/dosdevices/d:" "$line" "OK   " "$line" \
    > "$work/expected-copy.txt"
timeout 10 xclip -o -selection clipboard > "$work/copy.txt" ||
    fail "the clipboard holds nothing after Ctrl+C"
cmp "$work/expected-copy.txt" "$work/copy.txt" ||
    fail "Ctrl+C copied: $(cat "$work/copy.txt")"

# Each way of asking waits for the box that is up.
waits_for_the_box() {  # waits_for_the_box WHAT BOX
    sleep 1
    kill -0 "$app" 2>/dev/null || fail "$1 did not wait for the box"
    shown "$2" || fail "$1 took the box"
    [ "$(setting 1)" = "written by hand" ] || fail "$1 saved while the box was up"
    timeout 10 xdotool windowactivate --sync "$2" || fail "the box could not be activated"
    xdotool key Return
    ended_as_quit "$1 after the box"
}
timeout 10 wmctrl -i -c "$main" || fail "wmctrl could not ask for the close"
waits_for_the_box "wmctrl -c" "$box"
start
click_at 200 229  # Genem keys
box="$(timeout 20 bash -c "$(declare -f window_named); window_named Keys")" || fail "no keys box"
kill -TERM "$app"
waits_for_the_box SIGTERM "$box"

echo "SIGTERM during start-up's first question ends Cartivo at once, with nothing written"
rm "$c/Cartivo.ini"
(cd "$c" && exec "$cartivo" 2>/dev/null) &
app=$!
timeout 20 bash -c "$(declare -f window_named); window_named 'Ouch!'" >/dev/null ||
    fail "no first-run box"
kill -TERM "$app"
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "SIGTERM did not end the start-up"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 143 ] || fail "SIGTERM ended the start-up with status $status, not by the signal"
[ ! -e "$c/Cartivo.ini" ] || fail "SIGTERM during start-up wrote Cartivo.ini"

echo "1 passed, 0 failed"
