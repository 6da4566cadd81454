#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by window_e2e.sh once Cartivo.exe shows its main window: the Linux build on the same
# display, with the same settings, and its main window's pixels against Cartivo.exe's.
# compare_with_linux LINUX_CARTIVO SETTINGS_FILE WINDOWS_SHOT ARTEFACT_DIR; the Linux build's
# process is in $linux while it runs.
compare_with_linux() {
    local cartivo="$1" settings="$2" windows_shot="$3" artefacts="$4"
    local prefix="$work/linux-prefix" linux_shot="$artefacts/linux-main-window.png"
    mkdir -p "$prefix/drive_c" "$prefix/dosdevices"
    ln -s ../drive_c "$prefix/dosdevices/c:"
    cp "$settings" "$prefix/drive_c/Cartivo.ini"
    (cd "$prefix/drive_c" && exec env CARTIVO_PREFIX="$prefix" QT_QPA_PLATFORM=xcb \
        "$cartivo" >"$work/linux.out" 2>&1) &
    linux=$!
    local box window
    box="$(timeout 30 xdotool search --sync --onlyvisible --pid "$linux" \
        --name '^Check your config !$' | head -n 1)" || fail "the Linux build showed no box"
    xdotool windowactivate --sync "$box" key Return
    window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$linux" --name "^$title\$" |
        head -n 1)" || fail "the Linux build showed no main window"
    # Above Cartivo.exe's window, which the screenshot would otherwise show where they overlap.
    xdotool windowactivate --sync "$window"
    sleep 1
    import -window "$window" "$linux_shot"
    kill "$linux"
    wait "$linux" 2>/dev/null || true
    linux=""
    # Both draw with the same font: Liberation Sans, Arial's metric twin, which fontconfig
    # gives the Linux build and Wine gives Cartivo.exe from the same files, each without
    # smoothing. So the whole client area is compared, texts and all.
    local size differ
    size="$(identify -format '%wx%h' "$windows_shot")"
    [ "$size" = "$(identify -format '%wx%h' "$linux_shot")" ] ||
        fail "Cartivo.exe's main window is $size, the Linux build's $(identify -format '%wx%h' "$linux_shot")"
    differ="$(compare -metric AE "$linux_shot" "$windows_shot" "$work/main-window-diff.png" 2>&1 ||
        true)"
    if [ "$differ" != 0 ]; then
        cp "$work/main-window-diff.png" "$artefacts/main-window-diff.png"
        fail "$differ pixels of the $size main window differ from the Linux build's (main-window-diff.png)"
    fi
    echo "the $size main window's pixels equal the Linux build's, texts included"
}
