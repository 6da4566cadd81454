#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows UI test under Wine with %LOCALAPPDATA%\Cartivo the user's alone, as Windows
# keeps it: the folder inherits the profile's access list there. The one-window rule keeps its
# lock in that folder, and Wine reads a folder's access list from its Unix mode, which it makes
# open to all.
# Usage: run_with_private_lock_folder.sh PREFIX COMMAND...
set -eu
prefix="$1"
shift
# Wine's first start fills the prefix: a listing of the test's functions starts it.
if [ ! -d "$prefix/drive_c/users" ]; then
    "$@" -functions >/dev/null
fi
folder="$prefix/drive_c/users/$(id -un)/AppData/Local/Cartivo"
mkdir -p "$folder"
chmod 700 "$folder"
exec "$@"
