#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proves a folder made by scripts/windows-libraries.sh: builds this folder's two programs
# against it and runs them under wine64. The ZIP listing names what the archive holds; the
# Qt window draws itself off screen (Wine drops QT_* variables, so the platform is an
# argument), then shows on a virtual display, where a click on its button ends it.
# Usage: check.sh LIBRARIES_FOLDER [ARTEFACT_DIR]
set -euo pipefail
libraries="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
artefacts="${2:-}"

source "$here/../wine_work.sh"

{
    cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$libraries/lib/cmake/Qt6/qt.toolchain.cmake" &&
        cmake --build "$work/build"
} >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the programs did not build"; }
# Linked -static, a program needs none of MinGW's runtime DLLs nor a library's own.
for program in widgets_window zip_listing; do
    if x86_64-w64-mingw32-objdump -p "$work/build/$program.exe" |
        awk '/DLL Name/ { print $3 }' | grep -iE '^(lib|qt|zlib)'; then
        fail "$program.exe needs the DLLs above beside it"
    fi
done

# Before the first Wine program: the desktop process Wine starts then draws every later
# window, and one started without a display shows none.
source "$here/../../../scripts/virtual_display.sh"
start_virtual_display "$work"

# A name outside ASCII: it reaches libarchive as UTF-16 from the command line.
python3 - "$work/Jeux été.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("SONIC.BIN", b"\x00" * 4096)
    archive.writestr("README.TXT", b"two entries\r\n")
PY
listing="$("$wine" "$work/build/zip_listing.exe" "$(windows_name 'Jeux été.zip')" | tr -d '\r')"
[ "$listing" = $'SONIC.BIN 4096\nREADME.TXT 13' ] || fail "the ZIP listing was: $listing"
echo "ZIP listed through libarchive: $(tr '\n' ' ' <<<"$listing")"

grab="$("$wine" "$work/build/widgets_window.exe" -platform offscreen \
    --grab "$(windows_name offscreen.png)" | tr -d '\r')"
[ -s "$work/offscreen.png" ] || fail "the window drawn off screen was not saved: $grab"
echo "Drawn off screen: $grab"

"$wine" "$work/build/widgets_window.exe" >"$work/window.out" &
app=$!
window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Windows libraries check$' |
    head -n 1)" ||
    fail "the window was not shown on the display"
sleep 1
geometry="$(xdotool getwindowgeometry --shell "$window")"
width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
height="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
import -window root "$work/shown.png"
# The button fills the lower half of the window below the label.
xdotool mousemove --window "$window" $((width / 2)) $((height * 3 / 4)) click 1
timeout 20 tail --pid="$app" -f /dev/null || fail "a click on the button did not end the program"
wait "$app" || fail "the program ended with a failure"
grep -q clicked "$work/window.out" || fail "the click was not reported"
echo "Shown on the display (${width}x${height}), ended by a click on its button"
if [ -n "$artefacts" ]; then
    mkdir -p "$artefacts"
    cp "$work/offscreen.png" "$work/shown.png" "$artefacts/"
fi
