#!/usr/bin/env bash
# tarnvel-cli against its peers on the same file in the page cache: age (identity file), openssl enc
# -aes-256-cbc -pbkdf2, openssl enc with the GOST engine (gost89-cbc, and magma-ctr-acpkm-omac as the
# peer of the sealed format) and a plain copy (cat, cp). tarnvel-cli runs in both of its formats.
# Medians of rounds that alternate the cases, so a change of load reaches all of them; each round
# starts at another case, so that none always follows the same one. Before every run the same
# settle step: the outputs of the case before are removed and synced away, the run's own input
# is read into the page cache again and the processors are woken. Prints seconds per GiB, the
# ratios of the goals and the peak resident memory of tarnvel-cli; TARNVEL_BENCH_RAW=1 also
# prints every run's time.
#
# It measures in two places: in memory (a tmpfs, where there is room) and on the disk that the
# build folder is on. tarnvel-cli chooses its path by the output's file system (in place or a
# stream); each place shows the path it took and both paths forced (TARNVEL_CLI_PATH), so the
# choice is checked against the other. tarnvel-cli syncs its output before it puts it in place,
# the others do not: on a disk that sync is partly the disk's time. Every program runs pinned to
# the same processors (8 where there are that many).
#
#   bench/cli/run.sh                       # 1 GiB, 5 rounds, /dev/shm and build/bench-cli
#   TARNVEL_BENCH_MIB=256 TARNVEL_BENCH_ROUNDS=3 TARNVEL_BENCH_DIR=/mnt/x bench/cli/run.sh
#   TARNVEL_BENCH_PLACES=disk TARNVEL_BENCH_CPUS=0-3 bench/cli/run.sh
#   TARNVEL_BENCH_GOALS_ONLY=1 bench/cli/run.sh   # no -j 1 rows, no openssl peers: minutes less
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
cli=${TARNVEL_BENCH_CLI:-$build/bin/tarnvel-cli}
mib=${TARNVEL_BENCH_MIB:-1024}
rounds=${TARNVEL_BENCH_ROUNDS:-5}
places=${TARNVEL_BENCH_PLACES:-"memory disk"}
if [ -z "${TARNVEL_BENCH_CPUS:-}" ]; then
  if [ "$(nproc)" -ge 8 ]; then TARNVEL_BENCH_CPUS=0-7; else TARNVEL_BENCH_CPUS=0-$(($(nproc) - 1)); fi
fi
pin=(taskset -c "$TARNVEL_BENCH_CPUS")

[ -x "$cli" ] || { echo "build tarnvel-cli first (scripts/build.sh)" >&2; exit 1; }
for tool in age age-keygen openssl taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")

# The input, one encrypted file per tool and one output: nine times the size, with room to spare.
in_memory_room() {
  [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
    [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -gt $(((mib * 10) << 10)) ]
}

# Keeps every processor of the set busy for a moment. A virtual machine's idle processors may
# be lent to other guests: a job on eight of them right after a one-threaded peer would
# otherwise pay for getting them back, and the case after the longest peer most.
wake_processors() {
  local cpu n
  n=$(taskset -c "$TARNVEL_BENCH_CPUS" nproc)
  for ((cpu = 0; cpu < n; cpu++)); do
    "${pin[@]}" timeout 0.05 bash -c 'while :; do :; done' &
  done
  wait
}

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# Measures in the current folder; $1 names the place, $2 says whether to run every peer.
measure() {
  local place=$1 all=$2
  if [ ! -f input ] || [ "$(stat -c %s input)" -ne $((mib << 20)) ]; then
    openssl rand -out input $((mib << 20))
  fi
  [ -f tarnvel.key ] || "$cli" keygen -o tarnvel.key
  [ -f age.id ] || age-keygen -o age.id 2>/dev/null
  [ -f aes.pass ] || openssl rand -hex 32 > aes.pass
  local gost_key gost_iv=0000000000000000
  gost_key=$(openssl rand -hex 32)

  declare -A run
  run[tarnvel_enc]="\"$cli\" encrypt -q -k tarnvel.key input -o out.tarnvel"
  run[tarnvel_dec]="\"$cli\" decrypt -q -k tarnvel.key enc.tarnvel -o out.tarnvel"
  run[inplace_enc]="TARNVEL_CLI_PATH=in-place ${run[tarnvel_enc]}"
  run[inplace_dec]="TARNVEL_CLI_PATH=in-place ${run[tarnvel_dec]}"
  run[stream_enc]="TARNVEL_CLI_PATH=stream ${run[tarnvel_enc]}"
  run[stream_dec]="TARNVEL_CLI_PATH=stream ${run[tarnvel_dec]}"
  run[tarnvel_enc_j1]="\"$cli\" encrypt -q -j 1 -k tarnvel.key input -o out.tarnvel"
  run[tarnvel_dec_j1]="\"$cli\" decrypt -q -j 1 -k tarnvel.key enc.tarnvel -o out.tarnvel"
  run[sealed_enc]="\"$cli\" encrypt --sealed -q -k tarnvel.key input -o out.sealed"
  run[sealed_dec]="\"$cli\" decrypt -q -k tarnvel.key enc.sealed -o out.sealed"
  run[sealed_enc_j1]="\"$cli\" encrypt --sealed -q -j 1 -k tarnvel.key input -o out.sealed"
  run[sealed_dec_j1]="\"$cli\" decrypt -q -j 1 -k tarnvel.key enc.sealed -o out.sealed"
  run[age_enc]="age -e -i age.id -o out.age input"
  run[age_dec]="age -d -i age.id -o out.age enc.age"
  run[aes_enc]="openssl enc -aes-256-cbc -pbkdf2 -pass file:aes.pass -in input -out out.aes"
  run[aes_dec]="openssl enc -d -aes-256-cbc -pbkdf2 -pass file:aes.pass -in enc.aes -out out.aes"
  run[gost_enc]="openssl enc -engine gost -gost89-cbc -K $gost_key -iv $gost_iv -in input -out out.gost 2>/dev/null"
  run[gost_dec]="openssl enc -d -engine gost -gost89-cbc -K $gost_key -iv $gost_iv -in enc.gost -out out.gost 2>/dev/null"
  # The engine's authenticated GOST mode, one core. Its decryption through openssl enc fails its
  # own check, so the encryption (the same CTR and OMAC passes) stands for both directions.
  run[omac_enc]="openssl enc -engine gost -magma-ctr-acpkm-omac -K $gost_key -iv 00000000 -in input -out out.omac 2>/dev/null"
  run[cat]="cat input > out.copy"
  run[cp]="cp input out.copy"
  # tarnvel-cli syncs its output before putting it in place; the others do not.
  run[copy_sync]="dd if=input of=out.copy bs=1M conv=fsync status=none"
  local cases=(tarnvel_enc tarnvel_dec inplace_enc inplace_dec stream_enc stream_dec sealed_enc sealed_dec age_enc age_dec
               cat cp copy_sync)
  [ "$all" = 1 ] && cases+=(tarnvel_enc_j1 tarnvel_dec_j1 sealed_enc_j1 sealed_dec_j1 omac_enc aes_enc aes_dec gost_enc
                            gost_dec)

  eval "${run[tarnvel_enc]}" && mv out.tarnvel enc.tarnvel
  eval "${run[age_enc]}" && mv out.age enc.age
  eval "${run[sealed_enc]}" && mv out.sealed enc.sealed
  if [ "$all" = 1 ]; then
    eval "${run[aes_enc]}" && mv out.aes enc.aes
    eval "${run[gost_enc]}" && mv out.gost enc.gost
  fi
  cat input enc.tarnvel enc.age enc.sealed > /dev/null  # into the page cache
  cmp <("$cli" decrypt -q -k tarnvel.key enc.tarnvel) input
  cmp <("$cli" decrypt -q -k tarnvel.key enc.sealed) input
  local path_enc path_dec
  path_enc=$("${pin[@]}" "$cli" encrypt -q -v -k tarnvel.key input -o out.tarnvel 2>&1 >/dev/null | sed 's/^tarnvel-cli: //')
  rm -f out.tarnvel
  path_dec=$("${pin[@]}" "$cli" decrypt -q -v -k tarnvel.key enc.tarnvel -o out.tarnvel 2>&1 >/dev/null | sed 's/^tarnvel-cli: //')
  rm -f out.tarnvel

  # What each case reads, read again before it runs: a peer that went before may have pushed it
  # out of the page cache.
  declare -A source
  for c in "${cases[@]}"; do
    case $c in
      tarnvel_dec* | inplace_dec | stream_dec) source[$c]=enc.tarnvel ;;
      sealed_dec*) source[$c]=enc.sealed ;;
      age_dec) source[$c]=enc.age ;;
      aes_dec) source[$c]=enc.aes ;;
      gost_dec) source[$c]=enc.gost ;;
      *) source[$c]=input ;;
    esac
  done

  declare -A times rss
  local r c i start end
  local n=${#cases[@]}
  for ((r = 1; r <= rounds; r++)); do
    for ((i = 0; i < n; i++)); do
      c=${cases[$(((i + (r - 1) * n / rounds) % n))]}
      rm -f out.*
      sync
      cat "${source[$c]}" > /dev/null
      wake_processors
      start=$(date +%s%N)
      "${pin[@]}" /usr/bin/time -f %M -o rss.txt bash -c "${run[$c]}"
      end=$(date +%s%N)
      times[$c]+="$(((end - start) / 1000)) "
      rss[$c]+="$(tail -1 rss.txt) "
    done
    echo "$place: round $r of $rounds done" >&2
  done
  rm -f out.*
  if [ -n "${TARNVEL_BENCH_RAW:-}" ]; then
    echo
    echo "$place: microseconds of every run, in round order"
    for c in "${cases[@]}"; do printf '  %-16s %s\n' "$c" "${times[$c]}"; done
  fi

  # Median of the rounds, in seconds per GiB.
  declare -A med
  for c in "${cases[@]}"; do
    med[$c]=$(awk -v us="$(median "${times[$c]}")" -v mib="$mib" 'BEGIN {printf "%.3f", us / 1e6 * 1024 / mib}')
  done

  echo
  echo "== $place: $mib MiB in $PWD ($(stat -f -c %T .)), processors $TARNVEL_BENCH_CPUS, medians of $rounds"
  echo "path taken: encrypt $path_enc; decrypt $path_dec"
  printf '%-38s %10s %10s\n' "seconds per GiB" encrypt decrypt
  printf '%-38s %10s %10s\n' "tarnvel-cli (path as chosen)" "${med[tarnvel_enc]}" "${med[tarnvel_dec]}"
  printf '%-38s %10s %10s\n' "tarnvel-cli, in place forced" "${med[inplace_enc]}" "${med[inplace_dec]}"
  printf '%-38s %10s %10s\n' "tarnvel-cli, stream forced" "${med[stream_enc]}" "${med[stream_dec]}"
  [ "$all" = 1 ] && printf '%-38s %10s %10s\n' "tarnvel-cli -j 1" "${med[tarnvel_enc_j1]}" "${med[tarnvel_dec_j1]}"
  printf '%-38s %10s %10s\n' "tarnvel-cli --sealed" "${med[sealed_enc]}" "${med[sealed_dec]}"
  if [ "$all" = 1 ]; then
    printf '%-38s %10s %10s\n' "tarnvel-cli --sealed -j 1" "${med[sealed_enc_j1]}" "${med[sealed_dec_j1]}"
    printf '%-38s %10s %10s\n' "openssl gost magma-ctr-acpkm-omac" "${med[omac_enc]}" "(= enc)"
  fi
  printf '%-38s %10s %10s\n' "age (identity file)" "${med[age_enc]}" "${med[age_dec]}"
  if [ "$all" = 1 ]; then
    printf '%-38s %10s %10s\n' "openssl enc -aes-256-cbc -pbkdf2" "${med[aes_enc]}" "${med[aes_dec]}"
    printf '%-38s %10s %10s\n' "openssl enc -engine gost gost89-cbc" "${med[gost_enc]}" "${med[gost_dec]}"
  fi
  printf '%-38s %10s %10s\n' "plain copy: cat / cp" "${med[cat]}" "${med[cp]}"
  printf '%-38s %10s\n' "copy and sync: dd conv=fsync" "${med[copy_sync]}"
  local age_goal=2.5
  [ "$(stat -f -c %T .)" = tmpfs ] && age_goal=3
  echo
  echo "ratios (goal in brackets)"
  printf '%-46s %8s %8s\n' "" encrypt decrypt
  printf '%-46s %8s %8s\n' "age / tarnvel-cli (>= $age_goal)" "$(ratio "${med[age_enc]}" "${med[tarnvel_enc]}")" "$(ratio "${med[age_dec]}" "${med[tarnvel_dec]}")"
  printf '%-46s %8s %8s\n' "tarnvel-cli / cat (<= 1.2)" "$(ratio "${med[tarnvel_enc]}" "${med[cat]}")" "$(ratio "${med[tarnvel_dec]}" "${med[cat]}")"
  printf '%-46s %8s %8s\n' "tarnvel-cli / cp" "$(ratio "${med[tarnvel_enc]}" "${med[cp]}")" "$(ratio "${med[tarnvel_dec]}" "${med[cp]}")"
  printf '%-46s %8s %8s\n' "tarnvel-cli / dd conv=fsync (both sync)" "$(ratio "${med[tarnvel_enc]}" "${med[copy_sync]}")" "$(ratio "${med[tarnvel_dec]}" "${med[copy_sync]}")"
  printf '%-46s %8s %8s\n' "age / sealed (>= 2)" "$(ratio "${med[age_enc]}" "${med[sealed_enc]}")" "$(ratio "${med[age_dec]}" "${med[sealed_dec]}")"
  printf '%-46s %8s %8s\n' "plain / sealed, as speed (>= 0.6)" "$(ratio "${med[tarnvel_enc]}" "${med[sealed_enc]}")" "$(ratio "${med[tarnvel_dec]}" "${med[sealed_dec]}")"
  printf '%-46s %8s %8s\n' "in place / stream (< 1: in place is faster)" "$(ratio "${med[inplace_enc]}" "${med[stream_enc]}")" "$(ratio "${med[inplace_dec]}" "${med[stream_dec]}")"
  if [ "$all" = 1 ]; then
    printf '%-46s %8s %8s\n' "gost engine / tarnvel-cli -j 1 (>= 4 / >= 7)" "$(ratio "${med[gost_enc]}" "${med[tarnvel_enc_j1]}")" "$(ratio "${med[gost_dec]}" "${med[tarnvel_dec_j1]}")"
    printf '%-46s %8s %8s\n' "gost omac / sealed -j 1 (>= 10)" "$(ratio "${med[omac_enc]}" "${med[sealed_enc_j1]}")" "$(ratio "${med[omac_enc]}" "${med[sealed_dec_j1]}")"
    printf '%-46s %8s %8s\n' "openssl aes / tarnvel-cli" "$(ratio "${med[aes_enc]}" "${med[tarnvel_enc]}")" "$(ratio "${med[aes_dec]}" "${med[tarnvel_dec]}")"
  fi
  echo
  local peak=0 k
  for c in tarnvel_enc tarnvel_dec inplace_enc inplace_dec stream_enc stream_dec sealed_enc sealed_dec; do
    for k in ${rss[$c]}; do [ "$k" -gt "$peak" ] && peak=$k; done
  done
  echo "peak resident memory of tarnvel-cli: $((peak / 1024)) MiB with a key file (goal < 80)"
  # A pass phrase adds Argon2id's 64 MiB, freed before the job starts.
  echo "bench pass phrase" > phrase.txt
  chmod 600 phrase.txt
  /usr/bin/time -f %M -o rss.txt "$cli" encrypt -q --passphrase-file phrase.txt input -o out.tarnvel
  echo "peak resident memory of tarnvel-cli: $(($(tail -1 rss.txt) / 1024)) MiB with a pass phrase"
  rm -f rss.txt phrase.txt out.tarnvel
}

# The first place runs every peer, the others only what the goals compare.
first=1
[ -n "${TARNVEL_BENCH_GOALS_ONLY:-}" ] && first=0
for place in $places; do
  case $place in
    memory)
      in_memory_room || { echo "no room in /dev/shm for $mib MiB: memory is not measured" >&2; continue; }
      dir=/dev/shm/tarnvel-bench-cli.$$
      mkdir -p "$dir"
      trap 'rm -rf "$dir"' EXIT  # memory is given back at the end
      (cd "$dir" && measure memory "$first")
      rm -rf "$dir"
      trap - EXIT
      ;;
    disk)
      dir=${TARNVEL_BENCH_DIR:-$build/bench-cli}
      mkdir -p "$dir"
      trap 'rm -f "$dir"/out.* "$dir"/enc.*' EXIT
      (cd "$dir" && measure disk "$first")
      rm -f "$dir"/out.* "$dir"/enc.*
      trap - EXIT
      ;;
    *) echo "unknown place $place (memory, disk)" >&2; exit 1 ;;
  esac
  first=0
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine shows as noise)"
