#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The period look on a real X server: the pixels that the layout tables fix, the same picture
# under a dark desktop theme, and the windows' stacking, title bars and close requests under a
# real window manager (openbox). Leaves screenshots in the artefact folder.
# Usage: look_e2e.sh CARTIVO ARTEFACT_DIR
set -euo pipefail
cartivo="$1"
artefacts="$2"
mkdir -p "$artefacts"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
c="$CARTIVO_PREFIX/drive_c"
mkdir -p "$c/EMU" "$c/ROMS" "$work/d" "$CARTIVO_PREFIX/dosdevices"
ln -s ../drive_c "$CARTIVO_PREFIX/dosdevices/c:"
ln -s "$work/d" "$CARTIVO_PREFIX/dosdevices/d:"
printf 'x' > "$c/EMU/genem.exe"
for image in SONIC.BIN STREETS.SMD GAME.ZIP; do printf 'x' > "$c/$image"; done
printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" 'C:\EMU\genem.exe' \
    "1 - USA text in game" 2 0 0 1890 1245 0 0 0 > "$c/Cartivo.ini"

cleanup() {
    kill "${app:-}" 2>/dev/null || true
    kill "${wm:-}" 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
start_virtual_display "$work"
unset QT_QPA_PLATFORMTHEME GTK_THEME QT_STYLE_OVERRIDE

failures=0
fail() { echo "FAIL: $*" >&2; exit 1; }
check() {  # check WHAT CONDITION...: counts a failed condition and goes on
    local what="$1"
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
lacks() { ! grep -q "$1" <<<"$2"; }
window_named() {
    timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1 ||
        fail "no window \"$1\""
}
# Clicks a point given in a window's client pixels.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# The colour of one pixel of a screenshot as "r,g,b".
pixel() { convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:; }
expect_pixel() {  # expect_pixel WHAT IMAGE X Y R,G,B
    local seen
    seen="$(pixel "$2" "$3" "$4")"
    [ "$seen" = "$5" ] || { echo "FAIL: $1 at $3,$4 is $seen, not $5" >&2; failures=$((failures + 1)); }
}
# How many pixels of a region (WxH+X+Y) have exactly the colour R,G,B.
count_colour() {
    convert "$1" -crop "$2" +repage -fill black +opaque "rgb($3)" -fill white -opaque "rgb($3)" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

# X, Y, WIDTH and HEIGHT of a window's client area on the screen.
geometry() {
    local info
    info="$(xwininfo -id "$1")"
    X="$(sed -n 's/ *Absolute upper-left X: *//p' <<<"$info")"
    Y="$(sed -n 's/ *Absolute upper-left Y: *//p' <<<"$info")"
    WIDTH="$(sed -n 's/ *Width: *//p' <<<"$info")"
    HEIGHT="$(sed -n 's/ *Height: *//p' <<<"$info")"
}

start_cartivo() {
    (cd "$c" && exec env "$@" "$cartivo" 2>/dev/null) &
    app=$!
    main="$(window_named 'Sega Genesis Cartivo 1.3 for Genem 0.17 DOS')"
    sleep 0.5
}
stop_cartivo() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
}
# The main window as a newcomer sees it with a packed image typed in; the focus then moves
# on to the "..." button, so that no text cursor blinks in the picture.
main_window_shot() {
    click_in "$main" 220 106
    xdotool type --delay 10 'C:\ROMS\GAME.ZIP'
    xdotool key Tab
    sleep 0.5
    import -window "$main" "$1"
}

lavender=192,192,255
grey=192,192,192
white=255,255,255
black=0,0,0
navy=0,0,128

echo "the main window's colours and edges"
start_cartivo
main_window_shot "$artefacts/main-window.png"
shot="$artefacts/main-window.png"
expect_pixel "the window background" "$shot" 156 130 "$lavender"
# Each check box, 17 pixels square; its 13-pixel box stands at the left, centred in height.
for place in "Check4 16 176" "Check3 80 176" "Check2 16 216" "Check1 168 136" "Check5 264 136"; do
    read -r name x y <<<"$place"
    expect_pixel "the background right of $name" "$shot" $((x + 15)) $((y + 8)) "$lavender"
    expect_pixel "the background above $name" "$shot" $((x + 6)) "$y" "$lavender"
    expect_pixel "the inside of $name" "$shot" $((x + 6)) $((y + 8)) "$white"
done
# Quit, 65 x 27 pixels at 320, 216: white and light grey above and left, black and dark grey
# below and right, around the grey face.
expect_pixel "Quit's outer top left edge" "$shot" 320 216 "$white"
expect_pixel "Quit's inner top left edge" "$shot" 321 217 223,223,223
expect_pixel "Quit's outer bottom right edge" "$shot" 384 242 "$black"
expect_pixel "Quit's inner bottom right edge" "$shot" 383 241 128,128,128
expect_pixel "Quit's face" "$shot" 323 220 "$grey"
# The frames bar, 137 x 17 at 7, 136: the left arrow ends in its black edge at 22, then the
# thumb, square, from 23 to 39, lit inside its grey outer edge as the period's scroll bars are;
# then the standard track of white and grey in a checkerboard.
expect_pixel "the left arrow's bottom right edge" "$shot" 22 144 "$black"
expect_pixel "the thumb's outer top left edge" "$shot" 23 136 "$grey"
expect_pixel "the thumb's inner top left edge" "$shot" 24 137 "$white"
expect_pixel "the thumb's bottom right edge, 17 pixels on" "$shot" 39 152 "$black"
expect_pixel "the thumb's inner bottom right edge" "$shot" 38 151 128,128,128
track="$(pixel "$shot" 40 144) $(pixel "$shot" 41 144) $(pixel "$shot" 80 144) $(pixel "$shot" 81 144)"
check "the track is not checkered white and grey: $track" \
    bash -c "[ '$track' = '$white $grey $white $grey' ] || [ '$track' = '$grey $white $grey $white' ]"

echo "the cartridge selector's lists"
click_in "$main" 400 104
selector="$(window_named 'Select a Sega Megadrive/Genesis Cartridge Image...')"
sleep 0.3
xdotool key Tab  # from the drive list into the directory list
sleep 0.3
shot="$work/selector-unfocused.png"
import -window "$selector" "$shot"
expect_pixel "the drive list without the focus" "$shot" 100 21 "$lavender"
expect_pixel "the file list" "$shot" 400 120 "$lavender"
expect_pixel "the chosen path's box" "$shot" 470 164 "$lavender"
expect_pixel "the directory list" "$shot" 130 200 128,128,255
check "the directory list's current folder is not highlighted in navy" \
    [ "$(count_colour "$shot" 135x16+10+66 "$navy")" -gt 100 ]
click_in "$selector" 220 27  # the first file
shot="$artefacts/cartridge-selector.png"
import -window "$selector" "$shot"
selected="$(count_colour "$shot" 309x14+170+20 "$navy")"
check "the selected file is not highlighted in navy ($selected pixels)" [ "$selected" -gt 300 ]
check "the selected file's text is not white" \
    [ "$(count_colour "$shot" 309x14+170+20 "$white")" -gt 10 ]
check "Qt's own highlight blue shows" [ "$(count_colour "$shot" 493x220+0+0 48,140,198)" -eq 0 ]
click_in "$selector" 456 204  # Cancel

echo "the emulator selector's lists, in the system's window colour"
click_in "$main" 398 176
exe="$(window_named 'Find out the Emulator...')"
sleep 0.3
xdotool key Tab
sleep 0.3
shot="$work/exe-selector.png"
import -window "$exe" "$shot"
expect_pixel "the drive list without the focus" "$shot" 100 21 "$white"
expect_pixel "the file list" "$shot" 400 120 "$white"
expect_pixel "the chosen path's box" "$shot" 470 164 "$white"
expect_pixel "the directory list" "$shot" 130 200 "$white"
# The drive list's drop-down: c: highlighted, d: below it on the list's own background.
click_in "$exe" 135 27
sleep 0.3
import -window root "$work/drives.png"
geometry "$exe"
expect_pixel "the drop-down's second drive" "$work/drives.png" $((X + 100)) $((Y + 38 + 22)) "$white"
xdotool key Escape
click_in "$exe" 456 204
stop_cartivo

echo "a dark desktop theme changes no pixel"
dpkg -L qt6-gtk-platformtheme 2>/dev/null | grep -q 'libqgtk3' ||
    fail "qt6-gtk-platformtheme is not installed"
start_cartivo QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
main_window_shot "$work/main-window-dark.png"
differ="$(compare -metric AE "$artefacts/main-window.png" "$work/main-window-dark.png" \
    "$artefacts/main-window-dark-diff.png" 2>&1 || true)"
check "$differ pixels of the main window change under Adwaita:dark" [ "$differ" = 0 ]
stop_cartivo

echo "under openbox: independent windows, title bars, refused close requests"
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
start_cartivo
click_in "$main" 400 104
selector="$(window_named 'Select a Sega Megadrive/Genesis Cartridge Image...')"
sleep 0.5
for window in "$main" "$selector"; do
    properties="$(xprop -id "$window")"
    check "window $window is transient for another" lacks '^WM_TRANSIENT_FOR' "$properties"
    check "window $window asks for other decorations than title and border" \
        grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, ' <<<"$properties"
done
check "the selector has a task-bar button" \
    bash -c "xprop -id $selector _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"

# The selector opens over "?" (392, 216 to 414, 243 in the main window).
geometry "$main"
mainX=$X mainY=$Y
geometry "$selector"
check "the selector does not cover \"?\", so the stacking goes untested" \
    [ $((mainX + 398)) -ge "$X" -a $((mainX + 398)) -lt $((X + WIDTH)) \
      -a $((mainY + 229)) -ge "$Y" -a $((mainY + 229)) -lt $((Y + HEIGHT)) ]
xdotool mousemove $((mainX + 150)) $((mainY - 8)) click 1  # the main window's title bar
sleep 0.5
import -window root "$artefacts/openbox-raised.png"
click_in "$main" 398 229  # "?"
about="$(timeout 5 xdotool search --sync --onlyvisible --name '^About\.\.\.$' | head -n 1)" ||
    about=""
check "a click on \"?\" of the activated main window did not reach it" [ -n "$about" ]
if [ -n "$about" ]; then
    properties="$(xprop -id "$about")"
    check "the About box is transient for another window" \
        lacks '^WM_TRANSIENT_FOR' "$properties"
    check "the About box asks for other decorations than title and border" \
        grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, ' <<<"$properties"
fi

# Alt+F4, openbox's close, reaches each window as a close request; all stay open.
for window in "$selector" "$main"; do
    xdotool windowactivate --sync "$window" key alt+F4
    sleep 0.5
    check "window $window closed on a close request" \
        bash -c "xdotool search --onlyvisible --name . | grep -qx $window"
done
check "the launcher ended on a close request" kill -0 "$app"
stop_cartivo

[ "$failures" -eq 0 ] || fail "$failures look checks failed"
echo "1 passed, 0 failed"
