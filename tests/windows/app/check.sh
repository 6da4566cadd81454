#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Windows programs of a build folder (Cartivo.exe, pkunzip.exe) under wine64: what
# they import, Cartivo.exe's command line answered on standard output, a real ZIP given to
# pkunzip.exe, and Cartivo.exe started on a virtual display. On the host that has none yet
# (CARTIVO_PLATFORM empty) the start and the unpacking end in the host's error, said.
# Usage: check.sh BUILD_FOLDER [ARTEFACT_DIR]
set -euo pipefail
build="$(realpath "$1")"
artefacts="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$build/bin"

source "$here/../wine_work.sh"
platform="$(sed -n 's/^CARTIVO_PLATFORM:STRING=//p' "$build/CMakeCache.txt")"
no_host="this platform has no host yet"

# Static: each program imports DLLs of Windows alone, which Wine implements itself, and API
# sets (api-ms-win-*), names that the system's loader maps onto its own DLLs.
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
for program in Cartivo.exe pkunzip.exe; do
    [ -f "$bin/$program" ] || fail "$bin/$program was not built"
    while read -r dll; do
        [[ ${dll,,} == api-ms-win-* ]] ||
            [ -n "$(find "$wine_dlls" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            fail "$program needs $dll beside it, which is no DLL of Windows"
    done < <(x86_64-w64-mingw32-objdump -p "$bin/$program" | awk '/DLL Name/ { print $3 }')
done
echo "Cartivo.exe and pkunzip.exe import system DLLs alone"

# Before the first Wine program: the desktop process Wine starts then draws every later
# window, and one started without a display shows none.
source "$here/../../../scripts/virtual_display.sh"
start_virtual_display "$work"

# A window program (no console opens beside it from Explorer), whose answers still reach the
# standard output and error of whoever started it.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
status=0
"$wine" "$bin/Cartivo.exe" --version >"$work/version.out" 2>"$work/version.err" || status=$?
[ "$status" -eq 0 ] || fail "Cartivo.exe --version ended with $status: $(cat "$work/version.err")"
[ "$(tr -d '\r' <"$work/version.out")" = "Cartivo $version" ] ||
    fail "Cartivo.exe --version printed: $(cat "$work/version.out")"
help="$("$wine" "$bin/Cartivo.exe" --help | tr -d '\r')"
[ "$(head -n 1 <<<"$help")" = "Usage: Cartivo.exe [IMAGE]" ] ||
    fail "Cartivo.exe --help printed: $help"
grep -qxF "      --version  show the version and exit" <<<"$help" ||
    fail "Cartivo.exe --help does not name --version: $help"
status=0
"$wine" "$bin/Cartivo.exe" --bogus >"$work/misuse.out" 2>"$work/misuse.err" || status=$?
[ "$status" -eq 2 ] || fail "Cartivo.exe --bogus ended with $status"
[ "$(head -n 1 "$work/misuse.err" | tr -d '\r')" = "Cartivo.exe: unknown option --bogus" ] ||
    fail "Cartivo.exe --bogus said: $(cat "$work/misuse.err")"
[ -s "$work/misuse.out" ] && fail "Cartivo.exe --bogus wrote on standard output"
echo "Cartivo.exe answers --version, --help and a wrong option on the console"

# A real archive, with a name outside ASCII on its way to libarchive. Without a blank: the
# unpacker reads its command line whole, as the launcher writes it, where the archive is never
# quoted, and Wine would quote a word with a blank.
mkdir "$work/unpacked"
python3 - "$work/Jeux-été.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("SONIC.BIN", bytes(range(256)) * 16)
PY
status=0
"$wine" "$bin/pkunzip.exe" "$(windows_name 'Jeux-été.zip')" "$(windows_name unpacked)" \
    >"$work/pkunzip.out" 2>"$work/pkunzip.err" || status=$?
said="$(tr -d '\r' <"$work/pkunzip.err")"
if [ -z "$platform" ]; then
    [ "$status" -eq 1 ] || fail "pkunzip.exe on no host ended with $status: $said"
    [ "$said" = "pkunzip: Cannot hold back the requests to stop: $no_host" ] ||
        fail "pkunzip.exe on no host said: $said"
    [ -z "$(ls -A "$work/unpacked")" ] || fail "pkunzip.exe on no host wrote: $(ls -A "$work/unpacked")"
    echo "pkunzip.exe on no host unpacks nothing and says: $said"
else
    [ "$status" -eq 0 ] || fail "pkunzip.exe ended with $status: $said"
    python3 - "$work/Jeux-été.zip" "$work/unpacked/SONIC.BIN" <<'PY' ||
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive, open(sys.argv[2], "rb") as unpacked:
    sys.exit(archive.read("SONIC.BIN") != unpacked.read())
PY
        fail "pkunzip.exe unpacked other bytes than the archive holds"
    echo "pkunzip.exe unpacked the archive"
fi

# Started with no image: on no host, a box that names the reason, and OK ends the program.
if [ -z "$platform" ]; then
    (cd "$work" && exec "$wine" "$bin/Cartivo.exe") >"$work/start.out" 2>&1 &
    app=$!
    box="$(timeout 60 xdotool search --sync --onlyvisible --name '^Cartivo$' | head -n 1)" ||
        fail "Cartivo.exe showed no box: $(cat "$work/start.out")"
    sleep 1
    [ -n "$artefacts" ] && mkdir -p "$artefacts" && import -window root "$artefacts/no-host-box.png"
    xdotool windowfocus --sync "$box" key Return
    timeout 20 tail --pid="$app" -f /dev/null || fail "OK did not end Cartivo.exe"
    status=0
    wait "$app" || status=$?
    app=""
    [ "$status" -eq 1 ] || fail "Cartivo.exe on no host ended with $status"
    [ ! -e "$work/Cartivo.ini" ] || fail "Cartivo.exe on no host wrote Cartivo.ini"
    echo "Cartivo.exe on no host shows its box and ends with status 1 when it is answered"
fi
