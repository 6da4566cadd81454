#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Cartivo.exe and pkunzip.exe for 64-bit Windows, static, against the libraries of
# scripts/windows-libraries.sh, in build-package-windows/ (or $CARTIVO_PACKAGE_BUILD_DIR), and
# makes cartivo-VERSION-win64.zip of them with README.txt and LICENSE. Prints the zip's path.
# Two builds of one source give the same bytes: no build path, link time or file date goes in.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CARTIVO_PACKAGE_BUILD_DIR:-$root/build-package-windows}"
libraries="$("$root/scripts/windows-libraries.sh")"
source "$root/scripts/packages.sh"
source "$root/scripts/windows-build.sh"
install_packages cmake ninja-build dpkg-dev icoutils python3

cd "$root"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)}"
export SOURCE_DATE_EPOCH

# Setting the linker's flags replaces the toolchain's -static, so it is named again; -s leaves
# out the symbols, which name the build's files, and the PE header's link time is left at zero.
configure_windows_build "$build" "$libraries" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=build" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -s -Wl,--no-insert-timestamp" >&2
cmake --build "$build" -j "${CARTIVO_BUILD_JOBS:-$(nproc)}" >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
zip="$build/cartivo-$version-win64.zip"
rm -f "$zip"
python3 - "$zip" "$SOURCE_DATE_EPOCH" \
    Cartivo.exe="$build/bin/Cartivo.exe" pkunzip.exe="$build/bin/pkunzip.exe" \
    LICENSE="$root/LICENSE" README.txt="$root/packaging/windows/README.txt" <<'PY'
import sys, time, zipfile

zip_path, epoch, *entries = sys.argv[1:]
# ZIP times are local times from 1980 on, without a zone: the epoch's UTC time is written.
stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
with zipfile.ZipFile(zip_path, "w") as archive:
    for name, source in sorted(entry.split("=", 1) for entry in entries):
        with open(source, "rb") as file:
            data = file.read()
        if name == "README.txt":
            # Notepad before Windows 10 shows a line only when it ends in CR LF.
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        info = zipfile.ZipInfo(name, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0  # MS-DOS: no Unix owner or mode goes in
        info.external_attr = 0x20  # the archive bit, as Windows's own zips hold
        archive.writestr(info, data, compresslevel=9)
PY
echo "$zip"
