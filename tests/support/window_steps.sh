#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end runs: the steps a user takes on the launcher's windows, with xdotool.
# click_at and type_into work on the window whose id is in $main.

# Starts the window manager (openbox, fluxbox) with its process id in $wm, and waits until it
# has taken the display.
start_window_manager() {
    "$1" >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}
# The id of the visible window with exactly this title, once it shows.
window_named() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
# Clicks a point given in the main window's client pixels.
click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep 0.2; }
# Replaces the text of the box at that point with the given text, typed.
type_into() {
    click_at "$1" "$2"
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$3"
    sleep 0.2
}
# Presses Quit and waits up to a minute for the launcher of that process id to end with 0;
# the caller's fail says what went wrong. A sanitized build reports leaks through its status.
quit_and_wait() {
    click_at 352 229
    for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$1" 2>/dev/null && fail "Quit did not end the launcher"
    local status=0
    wait "$1" || status=$?
    [ "$status" -eq 0 ] || fail "the launcher ended with status $status"
}
