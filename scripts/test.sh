#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Cartivo and runs every test; exits non-zero when any fails.
# With --sanitize the whole suite is built with AddressSanitizer and UBSan, in build-sanitize/
# (or $CARTIVO_BUILD_DIR), and a sanitizer report fails the test that made it.
set -euo pipefail

case "${1:-}" in
    "") ;;
    --sanitize)
        root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
        export CARTIVO_BUILD_DIR="${CARTIVO_BUILD_DIR:-$root/build-sanitize}"
        # CMake takes these as the build's flags when it first configures the folder.
        export CXXFLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        export LDFLAGS="-fsanitize=address,undefined"
        cache="$CARTIVO_BUILD_DIR/CMakeCache.txt"
        if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fsanitize=address' "$cache"; then
            cmake -S "$root" -B "$CARTIVO_BUILD_DIR" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
                -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" >/dev/null
        fi
        # Leaks in the desktop libraries that Qt loads are theirs; the list names no code of ours.
        export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
        export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
        ;;
    *)
        echo "usage: scripts/test.sh [--sanitize]" >&2
        exit 2
        ;;
esac

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
