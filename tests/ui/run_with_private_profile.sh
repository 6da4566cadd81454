#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows UI test under Wine with the user's profile folder his alone, as Windows keeps
# it. Qt's runtime folder on Windows, where the one-window rule keeps its lock and channel, is
# the profile, and Wine reads a folder's access list from its Unix mode, which Wine makes open
# to all.
# Usage: run_with_private_profile.sh PREFIX COMMAND... (the prefix made by make_wine_prefix.sh)
set -eu
prefix="$1"
shift
chmod 700 "$prefix/drive_c/users/$(id -un)"
exec "$@"
