#!/usr/bin/env bash
# Builds the cipher benchmark (optimised, without the window services) and runs it once.
# BUILD_DIR picks the build folder; BENCH_MIB and BENCH_ROUNDS size the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${BUILD_DIR:-$top/build-bench}
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTARNVEL_WITH_QT=OFF -DTARNVEL_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j4 --target crypt_bench >/dev/null
exec "$dir/bench/crypt_bench"
