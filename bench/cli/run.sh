#!/usr/bin/env bash
# tarnvel-cli against its peers on the same file in the page cache: age (identity file), openssl enc
# -aes-256-cbc -pbkdf2, openssl enc with the GOST engine (gost89-cbc) and a plain copy (cat, cp).
# Medians of rounds that alternate the cases, so a change of load reaches all of them; every run
# writes a fresh output after a sync. Prints seconds per GiB, the ratios of the goals and the peak
# resident memory of tarnvel-cli.
#
# Both ends are in memory (a tmpfs) where there is room, so the figures are the programs' own and
# not the disk's: tarnvel-cli syncs its output before it puts it in place, the others do not,
# and on a disk that sync is the disk's time. TARNVEL_BENCH_DIR measures somewhere else.
#
#   bench/cli/run.sh                       # 1 GiB in /dev/shm (else build/bench-cli), 3 rounds
#   TARNVEL_BENCH_MIB=256 TARNVEL_BENCH_ROUNDS=5 TARNVEL_BENCH_DIR=build/x bench/cli/run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
cli=$build/bin/tarnvel-cli
mib=${TARNVEL_BENCH_MIB:-1024}
rounds=${TARNVEL_BENCH_ROUNDS:-3}

# The input, one encrypted file per tool and one output: seven times the size, with room to spare.
in_memory_room() {
  [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
    [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -gt $(((mib * 8) << 10)) ]
}
if [ -n "${TARNVEL_BENCH_DIR:-}" ]; then
  dir=$TARNVEL_BENCH_DIR
  keep=1
elif in_memory_room; then
  dir=/dev/shm/tarnvel-bench-cli.$$
  keep=0  # memory is given back at the end
else
  dir=$build/bench-cli
  keep=1
fi

[ -x "$cli" ] || { echo "build tarnvel-cli first (scripts/build.sh)" >&2; exit 1; }
for tool in age age-keygen openssl /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
mkdir -p "$dir"
cd "$dir"
if [ "$keep" = 1 ]; then trap 'rm -f out.* enc.*' EXIT; else trap 'rm -rf "$dir"' EXIT; fi

# The input, the keys and each tool's encrypted file, made once.
if [ ! -f input ] || [ "$(stat -c %s input)" -ne $((mib << 20)) ]; then
  openssl rand -out input $((mib << 20))
fi
[ -f tarnvel.key ] || "$cli" keygen -o tarnvel.key
[ -f age.id ] || age-keygen -o age.id 2>/dev/null
[ -f aes.pass ] || openssl rand -hex 32 > aes.pass
gost_key=$(openssl rand -hex 32)
gost_iv=0000000000000000

declare -A run
run[tarnvel_enc]="\"$cli\" encrypt -q -k tarnvel.key input -o out.tarnvel"
run[tarnvel_dec]="\"$cli\" decrypt -q -k tarnvel.key enc.tarnvel -o out.tarnvel"
run[tarnvel_enc_j1]="\"$cli\" encrypt -q -j 1 -k tarnvel.key input -o out.tarnvel"
run[tarnvel_dec_j1]="\"$cli\" decrypt -q -j 1 -k tarnvel.key enc.tarnvel -o out.tarnvel"
run[age_enc]="age -e -i age.id -o out.age input"
run[age_dec]="age -d -i age.id -o out.age enc.age"
run[aes_enc]="openssl enc -aes-256-cbc -pbkdf2 -pass file:aes.pass -in input -out out.aes"
run[aes_dec]="openssl enc -d -aes-256-cbc -pbkdf2 -pass file:aes.pass -in enc.aes -out out.aes"
run[gost_enc]="openssl enc -engine gost -gost89-cbc -K $gost_key -iv $gost_iv -in input -out out.gost 2>/dev/null"
run[gost_dec]="openssl enc -d -engine gost -gost89-cbc -K $gost_key -iv $gost_iv -in enc.gost -out out.gost 2>/dev/null"
run[cat]="cat input > out.copy"
run[cp]="cp input out.copy"
# tarnvel-cli syncs its output before putting it in place; the others do not.
run[copy_sync]="dd if=input of=out.copy bs=1M conv=fsync status=none"
cases=(tarnvel_enc tarnvel_dec tarnvel_enc_j1 tarnvel_dec_j1 age_enc age_dec aes_enc aes_dec gost_enc gost_dec cat cp copy_sync)

eval "${run[tarnvel_enc]}" && mv out.tarnvel enc.tarnvel
eval "${run[age_enc]}" && mv out.age enc.age
eval "${run[aes_enc]}" && mv out.aes enc.aes
eval "${run[gost_enc]}" && mv out.gost enc.gost
cat input > /dev/null  # into the page cache
cmp <("$cli" decrypt -q -k tarnvel.key enc.tarnvel) input

declare -A times rss
for ((r = 1; r <= rounds; r++)); do
  for c in "${cases[@]}"; do
    rm -f out.*
    sync
    start=$(date +%s%N)
    /usr/bin/time -f %M -o rss.txt bash -c "${run[$c]}"
    end=$(date +%s%N)
    times[$c]+="$(( (end - start) / 1000 )) "
    rss[$c]+="$(tail -1 rss.txt) "
  done
  echo "round $r of $rounds done" >&2
done

# Median of the rounds, in seconds per GiB.
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
declare -A med
for c in "${cases[@]}"; do
  med[$c]=$(awk -v us="$(median "${times[$c]}")" -v mib="$mib" 'BEGIN {printf "%.3f", us / 1e6 * 1024 / mib}')
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo
echo "$mib MiB in $dir ($(stat -f -c %T .)), $(nproc) processors, tarnvel-cli -j default = $(nproc), medians of $rounds"
printf '%-34s %10s %10s\n' "seconds per GiB" encrypt decrypt
printf '%-34s %10s %10s\n' "tarnvel-cli" "${med[tarnvel_enc]}" "${med[tarnvel_dec]}"
printf '%-34s %10s %10s\n' "tarnvel-cli -j 1" "${med[tarnvel_enc_j1]}" "${med[tarnvel_dec_j1]}"
printf '%-34s %10s %10s\n' "age (identity file)" "${med[age_enc]}" "${med[age_dec]}"
printf '%-34s %10s %10s\n' "openssl enc -aes-256-cbc -pbkdf2" "${med[aes_enc]}" "${med[aes_dec]}"
printf '%-34s %10s %10s\n' "openssl enc -engine gost gost89-cbc" "${med[gost_enc]}" "${med[gost_dec]}"
printf '%-34s %10s %10s\n' "plain copy: cat / cp" "${med[cat]}" "${med[cp]}"
printf '%-34s %10s\n' "copy and sync: dd conv=fsync" "${med[copy_sync]}"
echo
echo "ratios (goal in brackets)"
printf '%-46s %8s %8s\n' "" encrypt decrypt
printf '%-46s %8s %8s\n' "age / tarnvel-cli (>= 2, aim 3)" "$(ratio "${med[age_enc]}" "${med[tarnvel_enc]}")" "$(ratio "${med[age_dec]}" "${med[tarnvel_dec]}")"
printf '%-46s %8s %8s\n' "tarnvel-cli / cat (<= 1.5)" "$(ratio "${med[tarnvel_enc]}" "${med[cat]}")" "$(ratio "${med[tarnvel_dec]}" "${med[cat]}")"
printf '%-46s %8s %8s\n' "tarnvel-cli / cp" "$(ratio "${med[tarnvel_enc]}" "${med[cp]}")" "$(ratio "${med[tarnvel_dec]}" "${med[cp]}")"
printf '%-46s %8s %8s\n' "tarnvel-cli / dd conv=fsync (both sync)" "$(ratio "${med[tarnvel_enc]}" "${med[copy_sync]}")" "$(ratio "${med[tarnvel_dec]}" "${med[copy_sync]}")"
printf '%-46s %8s %8s\n' "gost engine / tarnvel-cli -j 1 (>= 4 / >= 7)" "$(ratio "${med[gost_enc]}" "${med[tarnvel_enc_j1]}")" "$(ratio "${med[gost_dec]}" "${med[tarnvel_dec_j1]}")"
printf '%-46s %8s %8s\n' "openssl aes / tarnvel-cli" "$(ratio "${med[aes_enc]}" "${med[tarnvel_enc]}")" "$(ratio "${med[aes_dec]}" "${med[tarnvel_dec]}")"
echo
peak=0
for c in tarnvel_enc tarnvel_dec tarnvel_enc_j1 tarnvel_dec_j1; do
  for k in ${rss[$c]}; do [ "$k" -gt "$peak" ] && peak=$k; done
done
echo "peak resident memory of tarnvel-cli: $((peak / 1024)) MiB with a key file (goal < 80)"
# A pass phrase adds Argon2id's 64 MiB, freed before the job starts.
echo "bench pass phrase" > phrase.txt
/usr/bin/time -f %M -o rss.txt "$cli" encrypt -q --passphrase-file phrase.txt input -o out.tarnvel
echo "peak resident memory of tarnvel-cli: $(( $(tail -1 rss.txt) / 1024 )) MiB with a pass phrase"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine shows as noise)"
rm -f rss.txt phrase.txt
