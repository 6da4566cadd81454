#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: starts of the built Cartivo that what surrounds them falls short of. Without a
# display it ends at once with one line on standard error and status 1, and touches nothing.
# With a runtime folder that cannot hold the one-window rule (a path of 120 characters, too
# long for a local socket; a folder that nothing can be written into) its window opens all the
# same, without the rule, which one line on standard error says, and Quit ends it as ever.
# Usage: start_surroundings_e2e.sh CARTIVO
set -euo pipefail
cartivo="$1"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
source "$(dirname "${BASH_SOURCE[0]}")/../support/settled_prefix.sh"
make_settled_prefix
mkdir -m 0700 "$work/runtime"
unwritable="$work/runtime/unwritable"

cleanup() {
    for pid in "${app:-}" "${xvfb:-}"; do
        [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    done
    [ -d "$unwritable" ] && chattr -i "$unwritable" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number that no X server listens on, by its socket file or its abstract name.
free_display=150
while [ -e "/tmp/.X11-unix/X$free_display" ] || grep -q "/tmp/.X11-unix/X$free_display\$" /proc/net/unix; do
    free_display=$((free_display + 1))
done
for display in unset ":$free_display"; do
    echo "DISPLAY $display: one line on standard error naming the way without one, status 1"
    variables=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    [ "$display" = unset ] || variables+=(DISPLAY="$display")
    status=0
    (cd "$c" && timeout -k 5 30 env "${variables[@]}" XDG_RUNTIME_DIR="$work/runtime" \
        CARTIVO_PREFIX="$work/unmade" "$cartivo" </dev/null >"$work/out" 2>"$work/err") || status=$?
    [ "$status" -eq 1 ] || fail "without a display the start ended with $status: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "without a display the start said: $(cat "$work/err")"
    grep -q '^cartivo: cannot start: no display was found.*QT_QPA_PLATFORM=offscreen' "$work/err" ||
        fail "without a display the start said: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "without a display the start printed $(cat "$work/out")"
    [ ! -e "$work/unmade" ] || fail "without a display the start made a prefix"
    [ -z "$(ls -A "$work/runtime")" ] || fail "without a display the start left $(ls -A "$work/runtime")"
    cmp -s "$c/Cartivo.ini" "$work/settings-before" || fail "without a display Cartivo.ini changed"
done

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
start_virtual_display "$work"
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_steps.sh"
title='Sega Genesis Cartivo 1.3 for Genem 0.17 DOS'

long="$work/runtime/long-"
long="$long$(printf 'x%.0s' $(seq $((120 - ${#long}))))"
[ "${#long}" -eq 120 ] || fail "the long runtime folder has ${#long} characters"
mkdir -m 0700 "$long" "$unwritable"
folders=("$long:too long a path for a local socket")
if chattr +i "$unwritable" 2>/dev/null; then
    folders+=("$unwritable:Cannot open the lock file $unwritable/cartivo-")
else
    echo "a runtime folder that nothing can be written into is not tried: chattr +i is not allowed here"
fi
for case in "${folders[@]}"; do
    folder="${case%%:*}"
    said="${case#*:}"
    echo "runtime folder $folder: the window opens without the rule, said in one line"
    (cd "$c" && XDG_RUNTIME_DIR="$folder" exec "$cartivo" </dev/null >"$work/out" 2>"$work/err") &
    app=$!
    main="$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name "^$title\$" | head -n 1)" ||
        fail "no window with the runtime folder $folder: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "the start said: $(cat "$work/err")"
    grep -qF "cartivo: " "$work/err" && grep -qF "$said" "$work/err" &&
        grep -q ', so Cartivo does not keep to one window per settings file\.$' "$work/err" ||
        fail "the start said: $(cat "$work/err")"
    [ -z "$(ls -A "$folder")" ] || fail "the start made $(ls -A "$folder") in the runtime folder"
    xdotool windowfocus --sync "$main"
    quit_and_wait "$app"
    app=""
done
echo "1 passed, 0 failed"
