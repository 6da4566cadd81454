#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts and tests that need a display of their own.
# start_virtual_display FOLDER starts Xvfb on a free display, sets xvfb to its process and
# exports DISPLAY and QT_QPA_PLATFORM for the programs started after it. The caller's clean-up
# kills "$xvfb".
start_virtual_display() {
    local folder="$1"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 50); do [ -s "$folder/display" ] && break; sleep 0.1; done
    if ! [ -s "$folder/display" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(cat "$folder/display")"
    export QT_QPA_PLATFORM=xcb
}
