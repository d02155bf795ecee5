#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs them all at once, each for the
# given seconds (default 60), growing a corpus in build-fuzz/corpus/ from the seeds in the tree.
# A fault found is kept in build-fuzz/artifacts/; the exit code is non-zero when any target found one.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVEL_FUZZ=ON \
  -DTARNVEL_WITH_QT=OFF -DTARNVEL_BUILD_BENCH=OFF >/dev/null || exit 1
targets=(profile_parse profile_file help_library drive_map name_mapping sealed_file resource_script)
cmake --build "$build" -j "${JOBS:-6}" --target "${targets[@]/#/fuzz_}" >/dev/null || exit 1

# Seeds: real files of each kind.
declare -A seeds=(
  [profile_parse]=$top/tests/fuzz/corpus/profile
  [profile_file]=$top/tests/fuzz/corpus/profile
  [help_library]=$top/help
  [drive_map]=$top/tests/fuzz/corpus/drivemap
  [name_mapping]=$top/tests/fuzz/corpus/names
  [sealed_file]=$top/tests/fuzz/corpus/sealed
  [resource_script]=$top/tests/pm/programs
)
declare -A maxlen=([help_library]=65536 [sealed_file]=16384)

mkdir -p "$build/artifacts"
# The profile target stores a file per input, synced: on a memory file system that costs little.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  # An input that takes seconds is a fault too: the readers must stay linear.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len="${maxlen[$t]:-4096}" \
    -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1 \
    "$build/corpus/$t" "${seeds[$t]}" >"$build/fuzz_$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    printf '%-14s %s\n' "${targets[$i]}" "$(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/fuzz_${targets[$i]}.log")"
  else
    printf '%-14s FAILED, see %s\n' "${targets[$i]}" "$build/fuzz_${targets[$i]}.log"
    tail -n 30 "$build/fuzz_${targets[$i]}.log"
    failed=1
  fi
done
exit $failed
