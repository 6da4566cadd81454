#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows test program under Wine with the drives the host contract expects beside C:
# and Z:: D: on a fresh folder and E: on a folder that is not there, a drive that is not ready;
# and in CARTIVO_PRIVATE_FOLDER a folder that nobody but the user may enter.
# Wine reads its drives as a program starts, so they are made before.
# Usage: run_on_wine_drives.sh PREFIX FOLDER COMMAND...
set -eu
prefix="$1"
folder="$2"
shift 2
# A prefix is made without them: Wine's first start, which fills the prefix, does not end while
# a drive's folder is missing.
if [ ! -f "$prefix/system.reg" ]; then
    "$@" --gtest_list_tests >/dev/null
fi
rm -rf "$folder"
mkdir -p "$folder/drive_d" "$prefix/dosdevices"
ln -sfn "$folder/drive_d" "$prefix/dosdevices/d:"
ln -sfn "$folder/gone" "$prefix/dosdevices/e:"
# A folder of the user's alone, which Wine cannot make: it reads access lists from Unix modes.
mkdir -m 700 "$folder/private"
export CARTIVO_PRIVATE_FOLDER="$folder/private"
exec "$@"
