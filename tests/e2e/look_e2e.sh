#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The period look on a real X server: the pixels that the layout tables fix, the same picture
# and message box under a dark GTK desktop theme, long texts shown from their start, the combo
# box and the wheel, and the windows' stacking, title bars, close requests, minimizing and
# fixed sizes under real window managers (openbox, fluxbox). Leaves screenshots in the
# artefact folder.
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
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_steps.sh"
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

# The number of pixels that differ between the same region (WxH+X+Y) of two screenshots.
region_differs() {
    convert "$1" -crop "$3" +repage "$work/region-a.png"
    convert "$2" -crop "$3" +repage "$work/region-b.png"
    compare -metric AE "$work/region-a.png" "$work/region-b.png" null: 2>&1 || true
}
# Writes the settings file with this emulator path and language, the rest as a newcomer has it.
write_settings() {
    printf '%s\r\n' "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE" "$1" "$2" 2 0 0 \
        1890 1245 0 0 0 > "$c/Cartivo.ini"
}
# Line N of the settings file, without its line end.
setting() { sed -n "${1}p" "$c/Cartivo.ini" | tr -d '\r'; }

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
# Both arrows are the same seven-row triangle, mirrored: the left one's tip at 13, its base
# at 16 from 140 to 146; the right one's base at 134 and tip at 137.
for row in 140 146; do
    expect_pixel "the left arrow's base at row $row" "$shot" 16 "$row" "$black"
    expect_pixel "the right arrow's base at row $row" "$shot" 134 "$row" "$black"
done
expect_pixel "the left arrow's tip" "$shot" 13 143 "$black"
expect_pixel "the right arrow's tip" "$shot" 137 143 "$black"
check "the arrows differ from each other" [ "$(count_colour "$shot" 14x15+8+137 "$black")" = \
    "$(count_colour "$shot" 14x15+129+137 "$black")" ]
# The sunken boxes: light grey, not the window colour, inside their white edge below and right.
# Text1 is 217 x 21 at 168, 96 and Text4 at 166, 176.
expect_pixel "Text1's inner bottom edge" "$shot" 250 115 223,223,223
expect_pixel "Text1's inner right edge" "$shot" 383 106 223,223,223
expect_pixel "Text1's outer bottom edge" "$shot" 250 116 "$white"
expect_pixel "Text4's inner bottom edge" "$shot" 250 195 223,223,223
expect_pixel "Text4's inner right edge" "$shot" 381 186 223,223,223
# Picture1, 419 x 74 at -1, 0: dark grey then black above, white then light grey below.
expect_pixel "the picture's outer top edge" "$shot" 200 0 128,128,128
expect_pixel "the picture's inner top edge" "$shot" 200 1 "$black"
expect_pixel "the picture's inner bottom edge" "$shot" 200 72 223,223,223
expect_pixel "the picture's outer bottom edge" "$shot" 200 73 "$white"
# The focused "..." beside Text1, 17 x 17 at 392, 96: ringed in black, raised inside the ring.
expect_pixel "the focused button's ring, top left" "$shot" 392 96 "$black"
expect_pixel "the focused button's ring, bottom left" "$shot" 392 112 "$black"
expect_pixel "the focused button's ring, top right" "$shot" 408 96 "$black"
expect_pixel "the focused button's edge inside the ring" "$shot" 393 97 "$white"
expect_pixel "Quit, without the focus, has no ring" "$shot" 320 230 "$white"

echo "the keys box"
click_in "$main" 200 229  # "Genem keys"
keys="$(window_named Keys)"
sleep 0.3
import -window "$keys" "$artefacts/keys-box.png"
xdotool key Escape
sleep 0.3
# Its default button OK, found as the black pixels below the text: ringed in black all round,
# the button's own black edge inside the ring below and right, then its dark grey.
shot="$artefacts/keys-box.png"
read -r w h x y < <(convert "$shot" -crop +0+135 +repage -fill white +opaque black \
    -format '%@\n' info: | sed 's/[x+]/ /g')
y=$((y + 135))
middle=$((y + h / 2))
expect_pixel "the OK button's ring, top left" "$shot" "$x" "$y" "$black"
expect_pixel "the OK button's ring, right" "$shot" $((x + w - 1)) "$middle" "$black"
expect_pixel "the OK button's ring, bottom" "$shot" $((x + w / 2)) $((y + h - 1)) "$black"
expect_pixel "the OK button's own edge inside the ring" "$shot" $((x + w - 2)) "$middle" "$black"
expect_pixel "the OK button's dark grey edge" "$shot" $((x + w - 3)) "$middle" 128,128,128
expect_pixel "the OK button's white edge" "$shot" $((x + 1)) "$middle" "$white"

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
# File1 is 313 x 116 at 168, 17, text1 313 x 25 at 168, 152 and Dir1 137 x 146 at 8, 64.
expect_pixel "the file list's inner bottom edge" "$shot" 300 131 223,223,223
expect_pixel "the file list's inner right edge" "$shot" 479 60 223,223,223
expect_pixel "the chosen path's inner bottom edge" "$shot" 300 175 223,223,223
expect_pixel "the chosen path's inner right edge" "$shot" 479 160 223,223,223
expect_pixel "the directory list's inner bottom edge" "$shot" 60 208 223,223,223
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
click_in "$main" 200 229
keys="$(window_named Keys)"
sleep 0.3
import -window "$keys" "$work/keys-box-dark.png"
xdotool key Escape
differ="$(compare -metric AE "$artefacts/keys-box.png" "$work/keys-box-dark.png" \
    "$artefacts/keys-box-dark-diff.png" 2>&1 || true)"
check "$differ pixels of the keys box change under the GTK3 theme" [ "$differ" = 0 ]
stop_cartivo

# The first-run box, with OK and Cancel, with and without the theme; Cancel ends the program.
first_run_box() {  # first_run_box IMAGE ENVIRONMENT...
    local image="$1"
    shift
    mv "$c/Cartivo.ini" "$work/Cartivo.ini"
    (cd "$c" && exec env "$@" "$cartivo" 2>/dev/null) &
    app=$!
    local box
    box="$(window_named 'Ouch!')"
    sleep 0.5
    import -window "$box" "$image"
    xdotool key Escape
    wait "$app" 2>/dev/null || true
    app=""
    mv "$work/Cartivo.ini" "$c/Cartivo.ini"
}
first_run_box "$artefacts/first-run-box.png" QT_QPA_PLATFORMTHEME=
first_run_box "$work/first-run-box-dark.png" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
differ="$(compare -metric AE "$artefacts/first-run-box.png" "$work/first-run-box-dark.png" \
    "$artefacts/first-run-box-dark-diff.png" 2>&1 || true)"
check "$differ pixels of the first-run box change under the GTK3 theme" [ "$differ" = 0 ]

echo "long texts are shown from their start"
long_emulator='C:\EMULATORS\SEGA\GENESIS\GENEM017\RELEASE\BINARIES\genem.exe'
mkdir -p "$c/EMULATORS/SEGA/GENESIS/GENEM017/RELEASE/BINARIES"
printf 'x' > "$c/EMULATORS/SEGA/GENESIS/GENEM017/RELEASE/BINARIES/genem.exe"
printf 'x' > "$c/EMULATORS/genem.exe"
write_settings 'C:\EMULATORS\genem.exe' "2 - Japanese"
start_cartivo
import -window "$main" "$work/short-texts.png"
stop_cartivo
write_settings "$long_emulator" "2 - Japanese text in game"
start_cartivo
import -window "$main" "$artefacts/long-texts.png"
# The first 60 pixels of Combo1 (at 6, 96) and of Text4 (at 166, 176) show the same characters
# as the short texts, which fit.
differ="$(region_differs "$work/short-texts.png" "$artefacts/long-texts.png" 60x22+6+96)"
check "the stored language does not show its start ($differ pixels differ)" [ "$differ" = 0 ]
differ="$(region_differs "$work/short-texts.png" "$artefacts/long-texts.png" 60x21+166+176)"
check "the stored emulator path does not show its start ($differ pixels differ)" \
    [ "$differ" = 0 ]

echo "the combo box keeps what was typed; the wheel moves only the control with the focus"
click_in "$main" 250 106  # Text1 takes the focus
# Two notches over Combo1's arrow: its list position is still the first entry's, so one
# notch would bring the very text it shows.
xdotool mousemove --window "$main" 135 106 click --repeat 2 --delay 100 5
xdotool mousemove --window "$main" 70 144 click 5  # over the frames bar
sleep 0.3
click_in "$main" 352 229  # Quit
wait "$app" 2>/dev/null || true
app=""
check "a wheel over the unfocused Combo1 changed the language to \"$(setting 3)\"" \
    [ "$(setting 3)" = "2 - Japanese text in game" ]
check "a wheel over the unfocused frames bar changed the frames to $(setting 4)" \
    [ "$(setting 4)" = 2 ]
start_cartivo
click_in "$main" 60 106
xdotool key ctrl+a
xdotool type --delay 20 3
xdotool key Tab
sleep 0.3
click_in "$main" 352 229
wait "$app" 2>/dev/null || true
app=""
check "typing 3 and Tab in Combo1 stored \"$(setting 3)\"" [ "$(setting 3)" = 3 ]
write_settings 'C:\EMU\genem.exe' "1 - USA text in game"

echo "under openbox: independent windows, title bars, close requests"
start_window_manager openbox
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

# Alt+F4, openbox's close, reaches each window as a close request: the selector's is its
# Cancel, which hides it, the main window's is Quit, which ends the launcher.
xdotool windowactivate --sync "$selector" key alt+F4
sleep 0.5
check "the selector stayed open on a close request" \
    bash -c "! xdotool search --onlyvisible --name . | grep -qx $selector"
check "the launcher ended on the selector's close request" kill -0 "$app"
xdotool windowactivate --sync "$main" key alt+F4
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
check "the launcher did not end on the main window's close request" \
    bash -c "! kill -0 $app 2>/dev/null"
status=0
wait "$app" 2>/dev/null || status=$?
check "the close request ended the launcher with status $status" [ "$status" = 0 ]
app=""

# Iconified by the window manager, each window comes back normal, on top and with the focus
# when its button (or, for the main window, the task bar) asks for it again.
wm_state() { xprop -id "$1" WM_STATE | sed -n 's/.*window state: *//p'; }
# The window's top-level ancestor: the frame the window manager put it in.
frame_of() {
    local window="$1" parent root
    root="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
    while parent="$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')" &&
        [ -n "$parent" ] && [ "$((parent))" != "$((root))" ]; do
        window="$parent"
    done
    echo "$((window))"
}
# Whether the window is above every other shown window of the launcher, in the X server's own
# stacking order, which xwininfo lists from the top (window managers' stacking lists are not
# all kept in order).
on_top() {
    local mine frames="" window child
    mine="$(frame_of "$1")"
    for window in $(xdotool search --onlyvisible --pid "$app"); do
        frames+=" $(frame_of "$window") "
    done
    for child in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        if [[ "$frames" == *" $((child)) "* ]]; then
            [ "$((child))" = "$mine" ]
            return
        fi
    done
    return 1
}
expect_back() {  # expect_back WHAT WINDOW
    sleep 0.5
    check "$1 is not normal again but $(wm_state "$2")" [ "$(wm_state "$2")" = Normal ]
    check "$1 is not on top" on_top "$2"
    check "$1 has not the focus" [ "$(xdotool getactivewindow)" = "$2" ]
}
minimize() {  # minimize WHAT WINDOW
    xdotool windowminimize --sync "$2" 2>/dev/null || xdotool windowminimize "$2"
    sleep 0.5
    check "$1 could not be minimized, so the test shows nothing" \
        [ "$(wm_state "$2")" = Iconic ]
}
minimized_windows_come_back() {
    start_cartivo
    for place in "400 104 Select a Sega Megadrive/Genesis Cartridge Image..." \
        "398 184 Find out the Emulator..." "398 229 About..."; do
        read -r x y title <<<"$place"
        # The main window comes above the windows already open, which may cover the button.
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        sleep 0.3
        click_in "$main" "$x" "$y"
        window="$(window_named "$(sed 's/[.]/[.]/g' <<<"$title")")"
        sleep 0.3
        minimize "\"$title\"" "$window"
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        sleep 0.3
        click_in "$main" "$x" "$y"
        expect_back "\"$title\"" "$window"
    done
    minimize "the main window" "$main"
    xdotool windowactivate "$main"  # what a task-bar button asks
    expect_back "the main window" "$main"
    stop_cartivo
}
echo "under openbox: minimized windows come back"
minimized_windows_come_back
kill "$wm" 2>/dev/null || true
wait "$wm" 2>/dev/null || true

echo "under fluxbox: fixed sizes; minimized windows come back"
command -v fluxbox >/dev/null || fail "fluxbox is not installed"
start_window_manager fluxbox
start_cartivo
xdotool windowsize "$main" 600 400
sleep 1
geometry "$main"
check "the main window was resized to ${WIDTH}x$HEIGHT" [ "${WIDTH}x$HEIGHT" = 417x247 ]
stop_cartivo
minimized_windows_come_back

[ "$failures" -eq 0 ] || fail "$failures look checks failed"
echo "1 passed, 0 failed"
