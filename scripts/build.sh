#!/usr/bin/env bash
# Configures and builds into a build folder (default build/). Extra arguments go to cmake;
# JOBS limits the parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
