#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, AddressSanitizer and UBSan into build-fuzz/ and runs each
# for SECONDS on a copy of its seed corpus (tests/fuzz/corpus/<target>/). Exits non-zero on any
# crash, leak, sanitizer report, broken property or time-out; the input that did it is kept in
# build-fuzz/artifacts/.
set -euo pipefail

if [ "$#" -ne 1 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh SECONDS" >&2
    exit 2
fi
seconds="$1"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CARTIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"

# The libraries the fuzz targets test need these, and libFuzzer comes with clang's runtime.
packages=(build-essential cmake qt6-base-dev libarchive-dev clang libclang-rt-14-dev)
source "$root/scripts/packages.sh"
install_packages "${packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DCARTIVO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The targets' temporary folders go in here too, so that a crash leaves nothing in /tmp.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
artifacts="$build/artifacts"
mkdir -p "$artifacts"

status=0
for corpus in "$root"/tests/fuzz/corpus/*/; do
    name="$(basename "$corpus")"
    # libFuzzer adds the inputs it finds to the corpus it runs on: never the committed one.
    cp -r "$corpus" "$work/corpus-$name"
    log="$work/$name.log"
    started=$SECONDS
    # A decoder may reserve its whole dictionary (LZMA's reaches 4 GiB) and touch only what the
    # output needs: single allocations may be that large, the resident limit still holds.
    if "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=4608 -artifact_prefix="$artifacts/$name-" "$work/corpus-$name" >"$log" 2>&1 &&
        done_line="$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log")"; then
        echo "fuzz_$name: $done_line"
    else
        echo "fuzz_$name: FAILED after $((SECONDS - started)) s; the end of its output:" >&2
        tail -n 60 "$log" >&2
        status=1
    fi
done
exit "$status"
