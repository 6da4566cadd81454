#!/usr/bin/env bash
# Builds Cartivo and starts it in the folder you run this from (its Cartivo.ini lives there).
set -euo pipefail
here="$(pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$here"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/bin/cartivo"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set):"
echo "starting Cartivo on a virtual display for a few seconds to take a screenshot."
screen=":$((90 + RANDOM % 100))"
Xvfb "$screen" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
trap 'kill "$cartivo" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$screen" "$build/bin/cartivo" &
cartivo=$!
sleep 4
shot="$build/cartivo-screenshot.png"
DISPLAY="$screen" import -window root "$shot"
echo "Screenshot: $shot"
