#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on any of: a C++ file of the tree that clang-format would change; a warning of
# -Wall -Wextra -Wshadow, made an error by -Werror, anywhere in a build of everything, tests and
# benchmark included, in build-lint/ (or $CARTIVO_BUILD_DIR); a finding of the checks that
# .clang-tidy names in the product code (host/, launch/, ui/, pkunzip/). Prints how long each
# step took.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
install_packages clang-format clang-tidy python3

started=$SECONDS
cd "$root"
find . \( -path './build' -o -path './build-*' -o -path ./.git \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
echo "lint: clang-format clean in $((SECONDS - started)) s" >&2

started=$SECONDS
export CARTIVO_BUILD_DIR="${CARTIVO_BUILD_DIR:-$root/build-lint}"
# CMake takes these when it first configures the folder; clang-tidy reads the build's commands.
export CXXFLAGS="-Werror -Wshadow"
export CMAKE_EXPORT_COMPILE_COMMANDS=ON
cache="$CARTIVO_BUILD_DIR/CMakeCache.txt"
if [ -f "$cache" ] && { ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$cache" ||
    [ ! -f "$CARTIVO_BUILD_DIR/compile_commands.json" ]; }; then
    cmake -S "$root" -B "$CARTIVO_BUILD_DIR" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
source "$root/scripts/setup.sh"
echo "lint: built without a warning in $((SECONDS - started)) s" >&2

started=$SECONDS
# The product's sources and headers, by absolute path as the build names them.
product="^$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')/(host|launch|ui|pkunzip)/"
run-clang-tidy -quiet -j "$(nproc)" -p "$build" -header-filter="$product" "$product"
echo "lint: clang-tidy clean in $((SECONDS - started)) s" >&2
