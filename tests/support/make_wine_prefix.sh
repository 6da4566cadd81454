#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the build's Wine prefix before the tests that set up drives in it. Wine's first start
# fills a new prefix and goes on after its program has ended, and drives made meanwhile are
# not seen: the prefix is made once, and every Wine process let end.
# Usage: make_wine_prefix.sh PREFIX WINE-COMMAND...
set -eu
prefix="$1"
shift
"$@" cmd /c exit
for wine; do :; done
WINEPREFIX="$prefix" "$(dirname "$wine")/wineserver" -w
