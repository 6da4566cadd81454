#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Cartivo needs to build, run and test on Debian, then configures and builds it.
# Sourced by run.sh and test.sh, which find the build folder in $build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CARTIVO_BUILD_DIR:-$root/build}"

packages=(build-essential cmake qt6-base-dev libarchive-dev libgtest-dev googletest
          fonts-liberation2 dosbox nasm xvfb xdotool zip unzip p7zip-full python3 imagemagick
          x11-utils qt6-gtk-platformtheme openbox fluxbox wmctrl xclip libxcb1-dev
          libxcb-damage0-dev libfontconfig-dev pkg-config)
source "$root/scripts/packages.sh"
install_packages "${packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
