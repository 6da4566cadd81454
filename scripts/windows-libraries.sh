#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt (Core, Gui, Widgets, Test) and libarchive as static libraries for 64-bit Windows with
# MinGW-w64, from Debian's own source packages, and installs both into one cache folder named by
# their versions and the compiler's. A folder built before is reused: then this takes seconds.
# Prints the folder's path on standard output, for other scripts to take; all progress and the
# builds' output go to standard error.
#
# A program builds against it with
#   cmake -DCMAKE_TOOLCHAIN_FILE=FOLDER/lib/cmake/Qt6/qt.toolchain.cmake ...
# which also finds libarchive there (define LIBARCHIVE_STATIC, link it with -static).
#
# CARTIVO_WINDOWS_CACHE sets where the cache folders go (/var/cache/cartivo), CARTIVO_BUILD_JOBS
# how many compilers run at once (all cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache_root="${CARTIVO_WINDOWS_CACHE:-/var/cache/cartivo}"
jobs="${CARTIVO_BUILD_JOBS:-$(nproc)}"
source "$root/scripts/packages.sh"

# Qt's build tools run on this machine: they are Debian's, of the very version whose source is
# built, so the Windows libraries and the tools that generate code for them agree.
install_packages cmake ninja-build perl dpkg-dev g++-mingw-w64-x86-64-posix wine64 \
    libz-mingw-w64-dev qt6-base-dev qt6-base-dev-tools

installed_source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# The source version of the package apt would install now, which need not be installed.
candidate_source_version() {
    apt-cache show --no-all-versions "$1" | awk '
        /^Version:/ { version = $2 }
        /^Source:/ && $3 != "" { source = $3; gsub(/[()]/, "", source) }
        END { print (source != "" ? source : version) }'
}

qt_version="$(installed_source_version qt6-base-dev-tools)"
libarchive_version="$(candidate_source_version libarchive-dev)"
gcc_version="$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)"
# "testlib": Qt Test is in, which folders built before it was are not.
name="windows-qt${qt_version}-testlib-libarchive${libarchive_version}-gcc${gcc_version}"
cache="$cache_root/${name//:/_}"
# Written last: a folder without it is a build that stopped half-way.
marker="$cache/.complete"

reuse_if_built() {
    if [ -f "$marker" ]; then
        echo "$cache"
        exit 0
    fi
}
reuse_if_built

# Debian's source packages come from the same places as this machine's binary packages: its
# own apt sources again, as deb-src entries in a file of Cartivo's.
add_source_packages() {
    local own=/etc/apt/sources.list.d/cartivo-sources file
    local entries="" lines=""
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file && $file != "$own.sources" ]] || continue
        entries+="$(sed -E 's/^Types:.*/Types: deb-src/' "$file")"$'\n\n'
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file && $file != "$own.list" ]] || continue
        lines+="$(awk '$1 == "deb" { $1 = "deb-src"; print }' "$file")"$'\n'
    done
    if [ -z "${entries//[[:space:]]/}${lines//[[:space:]]/}" ]; then
        echo "No apt source in /etc/apt to fetch Debian's source packages from" >&2
        exit 1
    fi
    rm -f "$own.sources" "$own.list"
    [ -z "${entries//[[:space:]]/}" ] || printf '%s' "$entries" >"$own.sources"
    [ -z "${lines//[[:space:]]/}" ] || printf '%s' "$lines" >"$own.list"
    apt-get -o DPkg::Lock::Timeout=600 update >&2
}

[ "$(id -u)" -eq 0 ] || {
    echo "Building the Windows libraries needs root: it adds an apt source and writes" \
        "$cache_root" >&2
    exit 1
}
mkdir -p "$cache_root"
# One build at a time: a run started beside it waits, then takes the folder it built.
exec 9>"$cache_root/.lock"
flock 9
reuse_if_built
add_source_packages

rm -rf "$cache"
mkdir -p "$cache"
scratch="$(mktemp -d "$cache_root/build.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && apt-get source "qt6-base=$qt_version" "libarchive=$libarchive_version") >&2
source_folder() { find "$scratch" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }
qt_source="$(source_folder qt6-base)"
libarchive_source="$(source_folder libarchive)"

# Qt's toolchain file chainloads the one it was built with: a copy in the cache keeps the
# folder whole wherever this checkout goes.
toolchain="$cache/mingw-w64-x86_64.cmake"
cp "$root/cmake/mingw-w64-x86_64.cmake" "$toolchain"

started=$SECONDS
echo "Building libarchive $libarchive_version" >&2
# Only zlib: every other compressor, crypto library and the command-line programs stay out.
# zlib's static library, since beside its import library libarchive would be compiled to call
# zlib's DLL. CMake's check_c_source_runs needs the emulator the toolchain file names; POSIX
# regex is not there on Windows and the ZIP reader needs none.
cmake -S "$libarchive_source" -B "$scratch/libarchive-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$cache" -DPOSIX_REGEX_LIB=NONE -DENABLE_ZLIB=ON \
    -DZLIB_USE_STATIC_LIBS=ON -DENABLE_BZip2=OFF -DENABLE_LZMA=OFF -DENABLE_LZ4=OFF \
    -DENABLE_LZO=OFF -DENABLE_ZSTD=OFF -DENABLE_LIBB2=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF -DENABLE_LIBXML2=OFF \
    -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF \
    -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
    -DENABLE_TEST=OFF >&2
# Only the static library is built and installed: beside an import library a program would
# link the DLL, and Cartivo's programs carry no DLL.
cmake --build "$scratch/libarchive-build" --target archive_static -j "$jobs" >&2
mkdir -p "$cache/lib" "$cache/include"
cp "$scratch/libarchive-build/libarchive/libarchive_static.a" "$cache/lib/libarchive.a"
cp "$libarchive_source/libarchive/archive.h" "$libarchive_source/libarchive/archive_entry.h" \
    "$cache/include/"
# Wine's server for the configure checks' prefix ends before that prefix goes.
WINEPREFIX="$scratch/libarchive-build/wine-prefix" /usr/lib/wine/wineserver -w
echo "libarchive took $((SECONDS - started)) s" >&2

started=$SECONDS
echo "Building Qt $qt_version" >&2
# Debian's tarball lacks wintab.h, so no tablet events. Direct2D, which nothing here paints
# through, stays out, and DirectWrite 3 has to go with it.
mkdir "$scratch/qt-build"
(cd "$scratch/qt-build" && "$qt_source/configure" -prefix "$cache" \
    -static -static-runtime -release -platform linux-g++ -xplatform win32-g++ -qt-host-path /usr \
    -no-opengl -no-feature-vulkan -no-dbus -no-icu -no-feature-network -no-feature-sql \
    -no-feature-printsupport -no-feature-tabletevent \
    -no-feature-direct2d -no-feature-directwrite3 \
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre -nomake examples -nomake tests \
    -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >&2
cmake --build "$scratch/qt-build" -j "$jobs" >&2
cmake --install "$scratch/qt-build" >&2
echo "Qt took $((SECONDS - started)) s" >&2

touch "$marker"
echo "$cache"
