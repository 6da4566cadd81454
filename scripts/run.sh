#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Cartivo and starts it in the folder you run this from (its Cartivo.ini lives there).
# With no display it starts Cartivo on a virtual display instead, answers its first boxes as a
# newcomer would (OK), and saves a screenshot of the main window.
set -euo pipefail
here="$(pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$here"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/bin/cartivo"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set):"
echo "starting Cartivo on a virtual display to take a screenshot of its main window."
scratch="$(mktemp -d)"
cleanup() {
    kill "${app:-}" 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
source "$root/scripts/virtual_display.sh"
start_virtual_display "$scratch"

# The id of a visible window with exactly this title, or nothing.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }

"$build/bin/cartivo" &
app=$!
# Answer OK, as a newcomer would, to the offer to create Cartivo.ini here and to the warning
# that the default emulator path C:\SEGA\GENESIS\GENEM.EXE holds no emulator yet.
main=""
for _ in $(seq 300); do
    kill -0 "$app" 2>/dev/null || { echo "Cartivo ended before its window appeared." >&2; exit 1; }
    for title in "Ouch!" "Check your config !"; do
        box="$(window_named "$title")"
        if [ -n "$box" ]; then
            echo "Answering OK to \"$title\"."
            xdotool windowfocus --sync "$box" key Return
            sleep 0.5
        fi
    done
    main="$(window_named 'Sega Genesis Cartivo 1.3 for Genem 0.17 DOS')"
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || { echo "The main window did not appear." >&2; exit 1; }
sleep 1
shot="$build/cartivo-screenshot.png"
import -window "$main" "$shot"
echo "Screenshot of the main window: $shot"
