#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs .ci/run as CI does, on a machine that has only what the project's own scripts install:
# a bare Debian 12 root made with mmdebstrap (the apt variant: essential packages and apt, no
# more), from this machine's apt sources, with a fresh clone of the committed tree, entered with
# chroot as root, with /proc, /sys, /dev and /dev/shm mounted. Prints how long it took. Needs
# root. The root is removed afterwards unless --keep is given.
# Usage: fresh-root-ci.sh [--keep] [FOLDER]   (default: a new folder under /var/tmp)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

keep=""
if [ "${1:-}" = --keep ]; then
    keep=yes
    shift
fi
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-ci.sh: run it as root (it bootstraps and chroots)" >&2; exit 1; }
source "$here/scripts/packages.sh"
install_packages mmdebstrap git

target="${1:-$(mktemp -d /var/tmp/cartivo-fresh-root.XXXXXX)}"
mkdir -p "$target"
target="$(realpath "$target")"
[ -z "$(ls -A "$target")" ] || { echo "fresh-root-ci.sh: $target is not empty" >&2; exit 1; }

mounted=()
cleanup() {
    local point
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}" || true
    done
    [ -n "$keep" ] && { echo "the root stays in $target"; return; }
    # Never remove a tree that still has something of the machine mounted in it.
    if point="$(findmnt -rn -o TARGET | grep -F "$target/")"; then
        echo "fresh-root-ci.sh: still mounted, $target kept: $point" >&2
        return
    fi
    rm -rf --one-file-system "$target"
}
trap cleanup EXIT

# This machine's enabled apt sources, in either format.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
done
[ "${#sources[@]}" -gt 0 ] || { echo "fresh-root-ci.sh: this machine has no apt sources" >&2; exit 1; }

started=$SECONDS
echo "bootstrapping Debian 12 into $target"
mmdebstrap --variant=apt bookworm "$target" "${sources[@]}"
bootstrapped=$SECONDS

# What was committed, nothing else: no build folders, no uncommitted changes.
git clone --quiet --no-local "$here" "$target/root/cartivo"
cp /etc/resolv.conf "$target/etc/resolv.conf"
for point in proc sys dev; do
    case $point in
        proc) mount -t proc proc "$target/proc" ;;
        sys) mount -t sysfs sysfs "$target/sys" ;;
        dev) mount --rbind /dev "$target/dev" && mount --make-rslave "$target/dev" ;;
    esac
    mounted+=("$target/$point")
done
mountpoint -q "$target/dev/shm" || { mount -t tmpfs -o mode=1777 shm "$target/dev/shm"; mounted+=("$target/dev/shm"); }

echo "running .ci/run in the fresh root"
status=0
chroot "$target" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/cartivo && bash .ci/run' || status=$?
finished=$SECONDS
echo "bootstrap: $((bootstrapped - started)) s, .ci/run: $((finished - bootstrapped)) s, exit status $status"
exit "$status"
