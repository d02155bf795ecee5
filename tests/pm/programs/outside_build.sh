#!/bin/sh
# Builds the hello sample with the plain commands of platform/os2/README.md, against the null
# driver, and runs it for a moment: it must start and paint.
# usage: outside_build.sh <source dir> <os2rc> <library dir> <C compiler> [<sanitizer flag>]
# (a build with sanitizers needs its program built with them too)
set -eu
src=$1 os2rc=$2 lib=$3 cc=$4 sanitize=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inc=$src/platform/os2/include
prog=$src/tests/pm/programs
"$os2rc" --cpp "$cc" -I "$inc" -o "$work/hello_rc.c" "$prog/hello.rc"
"$cc" $sanitize -std=c99 -Wall -Werror -I "$inc" -o "$work/hello" "$prog/hello.c" "$prog/pmlog.c" "$work/hello_rc.c" \
  -L "$lib" -los2pmnull -los2pmq -los2dos -Wl,-rpath,"$lib"
# With no input the program waits for ever: end it after its first paint.
"$work/hello" > "$work/log" &
pid=$!
for i in $(seq 200); do
  [ "$(wc -l < "$work/log")" -ge 2 ] && break
  sleep 0.05
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
head -n 2 "$work/log" > "$work/first"
printf 'client WM_CREATE\nclient WM_PAINT "Press a key"\n' | cmp -s - "$work/first" || {
  echo "unexpected log:"; cat "$work/log"; exit 1; }
