#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Cartivo and runs every test; exits non-zero when any fails.
# With --sanitize the whole suite is built with AddressSanitizer and UBSan, in build-sanitize/
# (or $CARTIVO_BUILD_DIR), and a sanitizer report fails the test that made it.
# With --windows the Windows host (host/windows/) with host/ and launch/ and their tests, and
# beside it the portable layers on host/unimpl/ (the host of a platform that has none), are
# built as Windows programs with MinGW-w64 in build-windows/ (or $CARTIVO_BUILD_DIR) and
# build-windows-unimpl/, and run under wine64, each in a Wine prefix of its folder's own; no
# display is needed.
# With --windows-app the whole program, Cartivo.exe and pkunzip.exe, is built for Windows
# against the static Qt and libarchive of scripts/windows-libraries.sh, in build-windows-app/
# (or $CARTIVO_BUILD_DIR), and run under wine64 on a virtual display: its checks, an end-to-end
# run on openbox against the Linux build's window (screenshots in its artefacts/), and the UI
# tests that need no host; then the zip of scripts/package.sh --windows is made twice, compared
# and tried.
# CARTIVO_BUILD_JOBS sets how many compilers run at once (all cores).
set -euo pipefail

case "${1:-}" in
    "") ;;
    --sanitize)
        root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
        export CARTIVO_BUILD_DIR="${CARTIVO_BUILD_DIR:-$root/build-sanitize}"
        # CMake takes these as the build's flags when it first configures the folder. UBSan's
        # vptr check tests an object's memory through a pipe, and so calls every object invalid
        # in a process that is out of file descriptors, as several tests make theirs on purpose.
        export CXXFLAGS="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        export LDFLAGS="-fsanitize=address,undefined"
        cache="$CARTIVO_BUILD_DIR/CMakeCache.txt"
        if [ -f "$cache" ] && ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$cache"; then
            cmake -S "$root" -B "$CARTIVO_BUILD_DIR" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
                -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" >/dev/null
        fi
        # Leaks in the desktop libraries that Qt loads are theirs; the list names no code of ours.
        export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
        export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
        ;;
    --windows)
        root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
        build="${CARTIVO_BUILD_DIR:-$root/build-windows}"
        # GoogleTest is built for Windows from the sources that the googletest package ships.
        packages=(cmake make g++-mingw-w64-x86-64-posix googletest wine64)
        source "$root/scripts/packages.sh"
        install_packages "${packages[@]}"
        # The Windows host with host/ and launch/ and their tests in $build; beside it, in
        # $build-unimpl, the portable layers on the host that has none, which stays for a build
        # without a platform.
        status=0
        for variant in windows unimpl; do
            dir="$build"
            flags=(-DCARTIVO_PLATFORM=windows -DCARTIVO_HOST_ONLY=ON)
            if [ "$variant" = unimpl ]; then
                dir="$build-unimpl"
                flags=(-DCARTIVO_PLATFORM=)
            fi
            cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
                -DCARTIVO_GTEST_SOURCE_DIR=/usr/src/googletest "${flags[@]}" >/dev/null
            cmake --build "$dir" -j "$(nproc)"
            # One test program at a time: the first makes the Wine prefix (the toolchain file
            # says where), which programs started beside it would race to make too.
            (cd "$dir" && ctest --output-on-failure --timeout 300) || status=$?
            # Wine's server outlives the last program for a while: nothing is left running.
            WINEPREFIX="$dir/wine-prefix" /usr/lib/wine/wineserver -w
        done
        exit "$status"
        ;;
    --windows-app)
        root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
        build="${CARTIVO_BUILD_DIR:-$root/build-windows-app}"
        libraries="$("$root/scripts/windows-libraries.sh")"
        # fonts-wine gives Wine its Tahoma, the face Qt draws "MS Shell Dlg" in; icoutils packs
        # the program's icon and reads its resources back.
        # GoogleTest's sources, for the tests that this build makes beside the UI's.
        packages=(cmake ninja-build wine64 fonts-wine icoutils xvfb xdotool imagemagick python3
                  googletest)
        source "$root/scripts/packages.sh"
        source "$root/scripts/windows-build.sh"
        install_packages "${packages[@]}"
        configure_windows_build "$build" "$libraries" -DCMAKE_BUILD_TYPE=Release \
            -DCARTIVO_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
        cmake --build "$build" -j "${CARTIVO_BUILD_JOBS:-$(nproc)}"
        "$root/tests/windows/app/check.sh" "$build"
        # The end-to-end run compares Cartivo.exe's main window with the Linux build's, which
        # scripts/setup.sh builds in build/ with what it needs (openbox, xclip, its fonts).
        (unset CARTIVO_BUILD_DIR && source "$root/scripts/setup.sh")
        "$root/tests/windows/app/window_e2e.sh" "$build" "$root/build/bin/cartivo" \
            "$build/artefacts"
        # The portable layers' tests are the --windows case's; here the UI's and the launch tests'.
        (cd "$build" && ctest --output-on-failure --timeout 300 -L 'drawing|real_host')
        WINEPREFIX="$build/wine-prefix" /usr/lib/wine/wineserver -w
        "$root/tests/package/windows_zip_check.sh"
        exit 0
        ;;
    *)
        echo "usage: scripts/test.sh [--sanitize | --windows | --windows-app]" >&2
        exit 2
        ;;
esac

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
