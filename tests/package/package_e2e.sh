#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the .deb installed with apt, its files checked, Cartivo started by its menu entry
# on a virtual display with a fresh home folder and driven with xdotool, then the package removed
# and its files checked gone. Installs and removes the package for real (as root, or through sudo).
# Usage: package_e2e.sh [PACKAGE.deb]   without one, scripts/package.sh makes it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
id=io.github.cartivo.cartivo
title='Sega Genesis Cartivo 1.3 for Genem 0.17 DOS'

fail() { echo "FAIL: $*" >&2; exit 1; }

# What this test drives and checks with, installed before anything looks for it.
source "$root/scripts/packages.sh"
install_packages xvfb xdotool x11-utils imagemagick zip python3 binutils desktop-file-utils \
    appstream groff-base man-db lintian libgtk-3-bin
for tool in Xvfb xdotool xprop import identify zip python3 readelf desktop-file-validate \
            appstreamcli groff man lintian apt-get gtk-launch; do
    command -v "$tool" >/dev/null || fail "$tool is missing after the install step"
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
dpkg-query -W -f='${Status}' cartivo 2>/dev/null | grep -q "install ok installed" &&
    fail "cartivo is installed already; this test installs and removes it: remove it first"

deb="${1:-}"
built_here=""
if [ -z "$deb" ]; then
    deb="$("$root/scripts/package.sh")"
    built_here=yes
fi
[ -f "$deb" ] || fail "no package at $deb"
deb="$(realpath "$deb")"

work="$(mktemp -d)"
installed=""
cleanup() {
    kill "${app:-}" 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    if [ -n "$installed" ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y cartivo >/dev/null 2>&1 || true
    fi
    rm -rf "$work" "${again_build:-}"
}
trap cleanup EXIT

if [ -n "$built_here" ]; then
    # Qt's generated files name the headers by their path relative to the build folder, so the
    # second build stands in the source folder too, as package.sh's own does.
    echo "reproducible: a second build, in another folder, gives the same bytes"
    again_build="$(mktemp -d "$root/build-again.XXXXXX")"
    again="$(CARTIVO_PACKAGE_BUILD_DIR="$again_build" "$root/scripts/package.sh")"
    cmp "$deb" "$again" || fail "two builds of the package differ: $deb and $again"
fi

echo "lintian: no error or warning"
lintian --pedantic --info --display-experimental "$deb" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt" >&2; fail "lintian failed on $deb"; }
grep -q '^[EW]:' "$work/lintian.txt" && { cat "$work/lintian.txt" >&2; fail "lintian: errors or warnings"; }
sed 's/^/  /' "$work/lintian.txt"

source "$root/scripts/virtual_display.sh"
start_virtual_display "$work"

echo "install with apt"
installed=yes
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install $deb failed"; }
dpkg -L cartivo >"$work/files"
version="$(dpkg-query -W -f='${Version}' cartivo)"
[ "$version" = 1.3-1 ] || fail "the package's version is $version, not 1.3-1"
installed_file() {
    grep -x ".*/$1" "$work/files" | head -n 1 || true
}

echo "installed layout"
program="$(installed_file games/cartivo)"
helper="$(installed_file libexec/cartivo/pkunzip)"
menu_file="$(installed_file "share/applications/$id.desktop")"
metainfo="$(installed_file "share/metainfo/$id.metainfo.xml")"
manual="$(installed_file 'share/man/man6/cartivo\.6\(\.gz\)\?')"
[ -x "$program" ] || fail "no games/cartivo in the package"
[ -x "$helper" ] || fail "no libexec/cartivo/pkunzip in the package"
grep -q '/\(bin\|games\)/pkunzip$' "$work/files" && fail "pkunzip is installed on PATH"
for binary in "$program" "$helper"; do
    readelf -S --wide "$binary" | grep -q '\.symtab' && fail "$binary is not stripped"
    readelf -S --wide "$binary" | grep -q '\.comment' && fail "$binary keeps its .comment section"
done
for size in 16 22 24 32 48 64 128 256; do
    icon="$(installed_file "share/icons/hicolor/${size}x$size/apps/$id.png")"
    [ -n "$icon" ] || fail "no ${size}px icon"
    [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] ||
        fail "$icon is $(identify -format '%m %wx%h' "$icon")"
done

echo "menu entry, AppStream data and manual page"
[ -n "$menu_file" ] || fail "no menu entry"
report="$(desktop-file-validate "$menu_file" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
[ -n "$metainfo" ] || fail "no AppStream data"
report="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" || fail "appstreamcli: $report"
grep -q '^[EWIP]:' <<<"$report" && fail "appstreamcli: $report"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream data does not launch $id.desktop"
grep -qx "Icon=$id" "$menu_file" || fail "the menu entry does not name the icon $id"
grep -qx 'MimeType=application/x-genesis-rom;application/zip;' "$menu_file" ||
    fail "the menu entry does not offer itself for cartridge images: $(grep MimeType "$menu_file")"
grep -q '^Exec=.* %f$' "$menu_file" || fail "the menu entry takes no file: $(grep Exec "$menu_file")"
[ -n "$manual" ] || fail "no manual page in section 6"
[ "$(man -w 6 cartivo)" = "$manual" ] || fail "man finds $(man -w 6 cartivo 2>&1), not $manual"
report="$(zcat -f "$manual" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)"
[ -z "$report" ] || fail "groff warns: $report"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" >"$work/manual.txt" 2>"$work/manual.err" ||
    fail "man -l: $(cat "$work/manual.err")"
[ ! -s "$work/manual.err" ] || fail "man -l: $(cat "$work/manual.err")"
for heading in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES 'EXIT STATUS'; do
    grep -qx "$heading" "$work/manual.txt" || fail "the manual page has no $heading"
done

echo "start by the menu entry's Exec line, with a fresh home folder"
# The Exec value, unquoted as the desktop entry rules say, without its field codes.
mapfile -d '' command < <(python3 - "$menu_file" <<'PY'
import configparser, re, shlex, sys
entry = configparser.RawConfigParser(interpolation=None)
entry.optionxform = str
entry.read(sys.argv[1], encoding="utf-8")
value = re.sub(r"%[fFuUdDnNickvm]", "", entry["Desktop Entry"]["Exec"]).replace("%%", "%")
sys.stdout.write("".join(word + "\0" for word in shlex.split(value)))
PY
)
[ "${#command[@]}" -gt 0 ] || fail "the menu entry has no Exec line"
home="$work/home"
elsewhere="$work/elsewhere"
mkdir "$home" "$elsewhere"
prefix="$home/.local/share/cartivo"
c="$prefix/drive_c"

display="$DISPLAY"
runtime="$work/runtime"
mkdir -m 0700 "$runtime"

(cd "$elsewhere" && exec env -u CARTIVO_PREFIX -u XDG_DATA_HOME -u WAYLAND_DISPLAY \
    -u QT_QPA_PLATFORM HOME="$home" DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" "${command[@]}") &
app=$!

source "$root/tests/support/window_steps.sh"
wait_window() {
    timeout 60 bash -c "$(declare -f window_named); window_named '$1'" || fail "no window \"$1\""
}
# The titles of the windows on show, for a failure's message.
shown_windows() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|'; }

echo "first start: the settings file is offered in C:\\"
box="$(wait_window 'Ouch!')"
# The box's title bar and task-bar button show Cartivo's own 32 x 32 icon.
icon="$(xprop -id "$box" -notype 32c _NET_WM_ICON)"
[[ "$icon" == "_NET_WM_ICON = 32, 32, "* ]] || fail "the first box has no icon of Cartivo's: $icon"
xdotool windowfocus --sync "$box" key Return
box="$(wait_window 'Check your config !')"
xdotool windowfocus --sync "$box" key Return
main="$(wait_window "$title")"
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\SEGA\GENESIS\GENEM.EXE' \
    "1 - USA text in game" 2 0 0 100 100 0 0 0 >"$work/expected.ini"
[ -f "$c/Cartivo.ini" ] || fail "no C:\\Cartivo.ini in $c"
cmp -s "$work/expected.ini" "$c/Cartivo.ini" || fail "C:\\Cartivo.ini does not hold the default lines"
[ -z "$(ls -A "$elsewhere")" ] || fail "the folder it was started from got $(ls -A "$elsewhere")"
[ "$(readlink "/proc/$app/cwd")" = "$c" ] || fail "runs in $(readlink "/proc/$app/cwd"), not $c"
[ "$(readlink "$prefix/dosdevices/c:")" = ../drive_c ] || fail "no drive c: in the prefix"
[ "$(readlink "$prefix/dosdevices/z:")" = / ] || fail "no drive z: in the prefix"

echo "Run a packed image: the installed unpacker is found"
mkdir -p "$c/EMU" "$c/ROMS"
cat >"$c/EMU/genem.exe" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$@" > "$PWD/args.part"
mv "$PWD/args.part" "$PWD/args.txt"
SCRIPT
chmod +x "$c/EMU/genem.exe"
(cd "$work" && printf 'cartridge image' >game.bin && zip -q "$c/ROMS/GAME.ZIP" game.bin)
xdotool windowfocus --sync "$main"
type_into 220 186 'C:\EMU\genem.exe'     # emulator path
type_into 220 106 'C:\ROMS\GAME.ZIP'     # cartridge path; ticks ZIP support
click_at 272 229                         # Run
for _ in $(seq 600); do [ -f "$c/EMU/args.txt" ] && break; sleep 0.1; done
[ -f "$c/EMU/args.txt" ] || fail "the emulator was not started; windows: $(shown_windows)"
printf '%s\n' -frame 2 -nojoy 'C:\CV.TMP\GAME.BIN' | cmp -s - "$c/EMU/args.txt" ||
    fail "the emulator got $(tr '\n' ' ' <"$c/EMU/args.txt")"
[ "$(cat "$c/CV.TMP/GAME.BIN")" = "cartridge image" ] || fail "the image was not unpacked"

echo "Quit saves C:\\Cartivo.ini and ends with 0"
quit_and_wait "$app"
app=""
sed -n 2p "$c/Cartivo.ini" | grep -qx $'C:\\\\EMU\\\\genem.exe\r' ||
    fail "the emulator path was not saved: $(sed -n 2p "$c/Cartivo.ini")"

echo "open a cartridge through the installed menu entry with gtk-launch: it is in the slot"
(cd "$work" && printf 'other image' >other.bin && zip -q "$c/ROMS/OTHER.ZIP" other.bin)
rm -f "$c/EMU/args.txt"
(cd "$elsewhere" && env -u CARTIVO_PREFIX -u XDG_DATA_HOME -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    HOME="$home" DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" gtk-launch "$id" "$c/ROMS/OTHER.ZIP") ||
    fail "gtk-launch $id failed"
main="$(wait_window "$title")"
app="$(xdotool getwindowpid "$main")"
[ "$(readlink "/proc/$app/exe")" = "$program" ] || fail "gtk-launch started $(readlink "/proc/$app/exe")"
xdotool windowfocus --sync "$main"
click_at 272 229                         # Run: the image from the menu entry, ZIP support ticked
for _ in $(seq 600); do [ -f "$c/EMU/args.txt" ] && break; sleep 0.1; done
[ -f "$c/EMU/args.txt" ] || fail "the emulator was not started; windows: $(shown_windows)"
printf '%s\n' -frame 2 -nojoy 'C:\CV.TMP\OTHER.BIN' | cmp -s - "$c/EMU/args.txt" ||
    fail "the emulator got $(tr '\n' ' ' <"$c/EMU/args.txt")"
[ "$(cat "$c/CV.TMP/OTHER.BIN")" = "other image" ] || fail "the image was not unpacked"
click_at 352 229                         # Quit
for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Quit did not end the program started by gtk-launch"
app=""

echo "remove with apt: no file of the package is left"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y cartivo >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get remove cartivo failed"; }
installed=""
dpkg-query -W -f='${Status}' cartivo 2>/dev/null | grep -q "install ok installed" &&
    fail "cartivo is still installed"
left=()
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    # A folder may stay when another package owns it or it holds other files.
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg-query -S "$path" >/dev/null 2>&1 && continue
        [ -n "$(ls -A "$path")" ] && continue
    fi
    left+=("$path")
done <"$work/files"
[ "${#left[@]}" -eq 0 ] || fail "left after removal: ${left[*]}"
echo "1 passed, 0 failed"
