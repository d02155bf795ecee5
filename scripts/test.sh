#!/usr/bin/env bash
# Set-up, build and run every test through CTest. Extra arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
BUILD_DIR=$dir "$top/scripts/build.sh" "$@"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$dir" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
