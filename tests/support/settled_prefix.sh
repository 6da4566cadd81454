#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by end-to-end runs: make_settled_prefix makes $CARTIVO_PREFIX with drive C: (in $c),
# a stand-in genem.exe at C:\EMU and a Cartivo.ini of default settings that names it, so that
# a start shows no first-run box; a copy of that file is kept as $work/settings-before.
make_settled_prefix() {
    c="$CARTIVO_PREFIX/drive_c"
    mkdir -p "$c/EMU" "$CARTIVO_PREFIX/dosdevices"
    ln -s ../drive_c "$CARTIVO_PREFIX/dosdevices/c:"
    printf '#!/bin/sh\n' >"$c/EMU/genem.exe"
    chmod +x "$c/EMU/genem.exe"
    printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\EMU\genem.exe' \
        "1 - USA text in game" 2 0 0 100 100 0 0 0 >"$c/Cartivo.ini"
    cp "$c/Cartivo.ini" "$work/settings-before"
}
