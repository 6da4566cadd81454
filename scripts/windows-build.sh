#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that build the whole program for Windows.
# configure_windows_build BUILD_FOLDER LIBRARIES_FOLDER [CMAKE_ARGUMENT...] configures the
# folder with Ninja against the libraries of scripts/windows-libraries.sh, the programs on the
# Windows host (host/windows/). A folder configured against other libraries (a cache folder of
# other versions) is emptied first: CMake keeps the toolchain and the Qt it first found for
# good, and would link those silently.
configure_windows_build() {
    local build="$1" libraries="$2"
    shift 2
    local cache="$build/CMakeCache.txt"
    if [ -f "$cache" ] && ! grep -qxF "Qt6_DIR:PATH=$libraries/lib/cmake/Qt6" "$cache"; then
        echo "$build was configured against other Windows libraries: configuring it anew" >&2
        rm -rf "$build"
    fi
    cmake -S "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$libraries/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCARTIVO_PLATFORM=windows "$@"
}
