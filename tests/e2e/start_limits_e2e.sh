#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: starts of the built Cartivo under lowered limits, offscreen. One with too few
# file descriptors or too little address space ends at once with one line on standard error
# that names the limit, and touches nothing; one whose soft limit alone is low, and one with
# the limits it was given, open their window.
# Usage: start_limits_e2e.sh CARTIVO
set -euo pipefail
cartivo="$1"

work="$(mktemp -d)"
export CARTIVO_PREFIX="$work/prefix"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$XDG_RUNTIME_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/../support/settled_prefix.sh"
make_settled_prefix

cleanup() {
    [ -n "${app:-}" ] && kill -9 "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Cartivo in drive C: with the ulimit options; its status, or 124 when the watchdog
# had to end it.
start_limited() {
    local status=0
    (cd "$c" && timeout -k 5 30 bash -c "ulimit $1 && exec \"\$0\"" "$cartivo" \
        </dev/null >"$work/out" 2>"$work/err") || status=$?
    echo "$status"
}

refused=("-n 9:RLIMIT_NOFILE" "-n 10:RLIMIT_NOFILE" "-n 11:RLIMIT_NOFILE")
opening=("-Sn 9" "-n 200")
# AddressSanitizer reserves its shadow memory before main, which no limit of address space
# leaves room for.
if grep -qa __asan_init "$cartivo"; then
    echo "a sanitized build: the limits of address space are not tried"
else
    refused+=("-v 100000:RLIMIT_AS")
    opening+=("-Sv 100000")
fi

for case in "${refused[@]}"; do
    limit="${case%%:*}"
    named="${case#*:}"
    echo "ulimit $limit: one line on standard error naming $named, and nothing touched"
    status="$(start_limited "$limit")"
    [ "$status" -ne 124 ] || fail "under ulimit $limit the start did not end: $(cat "$work/err")"
    [ "$status" -ne 0 ] || fail "under ulimit $limit the start ended with 0"
    [ "$(wc -l <"$work/err")" -eq 1 ] ||
        fail "under ulimit $limit the start said $(wc -l <"$work/err") lines: $(cat "$work/err")"
    grep -q "$named" "$work/err" || fail "under ulimit $limit the start said: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "under ulimit $limit the start printed $(cat "$work/out")"
    cmp -s "$c/Cartivo.ini" "$work/settings-before" || fail "under ulimit $limit Cartivo.ini changed"
    [ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "under ulimit $limit the start left $(ls -A "$XDG_RUNTIME_DIR")"
done

# A window is open once a later start in the same folder hands over to it and ends with 0.
for limit in "${opening[@]}"; do
    echo "ulimit $limit: the window opens"
    (cd "$c" && exec bash -c "ulimit $limit && exec \"\$0\"" "$cartivo" </dev/null \
        >/dev/null 2>"$work/err") &
    app=$!
    for _ in $(seq 300); do
        ls "$XDG_RUNTIME_DIR"/cartivo-*.socket >/dev/null 2>&1 && break
        kill -0 "$app" 2>/dev/null || fail "under ulimit $limit the start ended: $(cat "$work/err")"
        sleep 0.1
    done
    status=0
    (cd "$c" && timeout -k 5 30 "$cartivo" </dev/null >/dev/null 2>"$work/later-err") || status=$?
    [ "$status" -eq 0 ] ||
        fail "under ulimit $limit the window did not take a later start ($status): $(cat "$work/later-err")" \
            "; the window $(kill -0 "$app" 2>/dev/null && echo runs || echo ended) and said: $(cat "$work/err")"
    kill -0 "$app" 2>/dev/null || fail "under ulimit $limit the window ended: $(cat "$work/err")"
    kill -9 "$app"
    wait "$app" 2>/dev/null || true
    app=""
    rm -f "$XDG_RUNTIME_DIR"/cartivo-*  # what the killed window leaves
done
echo "1 passed, 0 failed"
