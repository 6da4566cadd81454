# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the checks that run our Windows programs under wine64: a work folder of their own
# with its Wine prefix, removed at the end with whatever the check started there (the program
# in $app, the Xvfb in $xvfb, Wine's server).
work="$(mktemp -d)"
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
# The Windows name of a file in the work folder, reached through Wine's Z: drive.
windows_name() { echo "Z:${work//\//\\}\\$1"; }
cleanup() {
    kill "${app:-}" 2>/dev/null || true
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    kill "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
