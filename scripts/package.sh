#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a release of Cartivo in build-package/ (or $CARTIVO_PACKAGE_BUILD_DIR), makes a .deb of it
# and prints the package's path. Install it with `sudo apt-get install ./<path>`, remove it with
# `sudo apt-get remove cartivo`.
# With --windows it builds Cartivo.exe and pkunzip.exe for 64-bit Windows instead, static, in
# build-package-windows/ (or $CARTIVO_PACKAGE_BUILD_DIR), and makes cartivo-VERSION-win64.zip of
# them with README.txt and LICENSE; it prints the zip's path.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
    "") ;;
    --windows) exec "$root/scripts/package-windows.sh" ;;
    *)
        echo "usage: scripts/package.sh [--windows]" >&2
        exit 2
        ;;
esac
build="${CARTIVO_PACKAGE_BUILD_DIR:-$root/build-package}"

# What the build needs, dpkg-shlibdeps for the package's dependencies, and the checkers that the
# package's test runs on the installed menu entry, AppStream data and manual page.
packages=(build-essential cmake qt6-base-dev libarchive-dev libfontconfig-dev dpkg-dev file
          desktop-file-utils appstream groff-base man-db)
source "$root/scripts/packages.sh"
install_packages "${packages[@]}"

# Debian's compiler and linker flags with all hardening (fortified functions, stack protector,
# relro, bindnow, PIE), taken in the source folder so that its paths are mapped out of the
# programs; the build folder's are too, so that where it is changes no byte. CMake reads no
# CPPFLAGS: they go in with the compiler's flags.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# Every date in the package is the changelog's unless one is asked for, so that two builds of
# one source give the same bytes.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)}"
export SOURCE_DATE_EPOCH

# The package installs under /usr, the program in /usr/games as Debian's games section keeps
# its programs; the product alone, no tests.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS -ffile-prefix-map=$build=build" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -rf "$build/package"
(cd "$build" && cpack -G DEB) >&2

shopt -s nullglob
debs=("$build"/package/*.deb)
if [ "${#debs[@]}" -ne 1 ]; then
    echo "package.sh: expected one .deb in $build/package, found ${#debs[@]}" >&2
    exit 1
fi
echo "${debs[0]}"
