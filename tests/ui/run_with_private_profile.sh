#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows UI test under Wine with the user's profile folder his alone, as Windows keeps
# it. Qt's runtime folder on Windows, where the one-window rule keeps its lock and channel, is
# the profile, and Wine reads a folder's access list from its Unix mode, which Wine makes open
# to all.
# Usage: run_with_private_profile.sh PREFIX COMMAND...
set -eu
prefix="$1"
shift
# Wine's first start fills the prefix: a listing of the test's functions starts it.
if [ ! -d "$prefix/drive_c/users" ]; then
    "$@" -functions >/dev/null
fi
chmod 700 "$prefix/drive_c/users/$(id -un)"
exec "$@"
