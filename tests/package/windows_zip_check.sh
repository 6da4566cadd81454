#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zip for Windows users: scripts/package.sh --windows twice, in two build folders, gives the
# same bytes; the zip holds the two programs, README.txt in CR LF lines and LICENSE; Cartivo.exe
# carries its icon and version; unpacked, Cartivo.exe answers --version under wine64.
# Usage: windows_zip_check.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

work="$(mktemp -d)"
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$work" "${again_build:-}"
}
trap cleanup EXIT

zip="$("$root/scripts/package.sh" --windows)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$zip")/CMakeCache.txt")"
[ "$(basename "$zip")" = "cartivo-$version-win64.zip" ] || fail "the zip is called $(basename "$zip")"

echo "reproducible: a second build, in another folder, gives the same bytes"
# Beside the first, in the source folder: Qt's generated files name headers by their path
# relative to the build folder.
again_build="$(mktemp -d "$root/build-again.XXXXXX")"
again="$(CARTIVO_PACKAGE_BUILD_DIR="$again_build" "$root/scripts/package.sh" --windows)"
cmp "$zip" "$again" || fail "two builds of the zip differ: $zip and $again"

mkdir "$work/unpacked"
python3 - "$zip" "$work/unpacked" <<'PY' || fail "the zip's entries are not as they should be"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    names = archive.namelist()
    expected = ["Cartivo.exe", "LICENSE", "README.txt", "pkunzip.exe"]
    if names != expected:
        sys.exit(f"entries {names}, not {expected}")
    for info in archive.infolist():
        if info.create_system != 0 or info.external_attr != 0x20:
            sys.exit(f"{info.filename} carries a Unix owner or mode, or other attributes")
    readme = archive.read("README.txt")
    if readme.count(b"\n") != readme.count(b"\r\n"):
        sys.exit("README.txt has a line that does not end in CR LF")
    archive.extractall(sys.argv[2])
PY
cmp "$work/unpacked/LICENSE" "$root/LICENSE" || fail "LICENSE in the zip is not the project's"
for topic in Cartivo.ini DOSBox Cartivo.exe; do
    grep -q "$topic" "$work/unpacked/README.txt" || fail "README.txt says nothing of $topic"
done

resources="$(wrestool -l "$work/unpacked/Cartivo.exe")"
grep -q 'type=group_icon' <<<"$resources" || fail "Cartivo.exe has no icon: $resources"
grep -q 'type=version' <<<"$resources" || fail "Cartivo.exe has no version resource: $resources"
# The version resource's strings are UTF-16, each ended by a zero.
wrestool -x --raw --type=version "$work/unpacked/Cartivo.exe" | iconv -f UTF-16LE -t UTF-8 |
    tr '\0' '\n' | grep -aqxF "$version" ||
    fail "the version resource does not name version $version"
echo "the zip holds Cartivo.exe (with its icon and version $version), pkunzip.exe, README.txt, LICENSE"

said="$(/usr/lib/wine/wine64 "$work/unpacked/Cartivo.exe" --version | tr -d '\r')"
[ "$said" = "Cartivo $version" ] || fail "the unpacked Cartivo.exe --version printed: $said"
echo "unpacked, Cartivo.exe --version prints: $said"
