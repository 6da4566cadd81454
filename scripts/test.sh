#!/usr/bin/env bash
# Builds Cartivo and runs every test; exits non-zero when any fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
