#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the soak benchmark on a virtual display. Usage: bench/soak.sh [BUILD_DIR]
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/.." && pwd)/build}"
work="$(mktemp -d)"
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/virtual_display.sh"
start_virtual_display "$work"
"$build/bin/cartivo-soak"
