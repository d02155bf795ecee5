#!/usr/bin/env bash
# The include graph of the tree, checked from the sources alone (no build needed).
#
# Style: a header is named without a path. A header of a library's include/ directory (its
# published interface) is included as <name.h>, every other header of the tree as "name.h";
# the directory that holds it is an include directory of the library that owns it, and no
# target publishes the source root.
#
# Edges that must not exist:
#   platform/         -> the program's folders (keylib implements contracts/, so it may use them)
#   platform/os2/pm/core -> platform/os2/pm/drivers
#   platform/crypt    -> anything but itself, the C and C++ libraries and the compiler's headers,
#                        in its includes and in what its targets link
#   any cycle between the folders of the program and of the platform
#
# Prints file:line: problem for each fault and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -co --exclude-standard
else
  find . -path './build*' -prune -o -type f -print | sed 's|^\./||'
fi | grep -Ev '^build' | sort -u >"${TMPDIR:-/tmp}/check-includes.$$.files"
files="${TMPDIR:-/tmp}/check-includes.$$.files"
edges="${TMPDIR:-/tmp}/check-includes.$$.edges"
trap 'rm -f "$files" "$edges"' EXIT

status=0

# Include lines of every C and C++ source: path:line:text.
mapfile -t sources < <(grep -E '\.(c|cc|cpp|h|hpp|inc)$' "$files")
{
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${sources[@]}" || true
} | awk -v edges="$edges" -v files="$files" '
function dirname(p) { if (p ~ /\//) { sub(/\/[^\/]*$/, "", p); return p } return "." }
function basename(p) { sub(/^.*\//, "", p); return p }
function in_include_dir(p) { return p ~ /(^|\/)include\/[^\/]+$/ }
function common(a, b,   n) {
  n = 0
  while (n < length(a) && n < length(b) && substr(a, n + 1, 1) == substr(b, n + 1, 1)) n++
  return n
}
# The node of the folder graph: a folder of the program, a library of the platform.
function node(p,   parts, n) {
  n = split(p, parts, "/")
  if (parts[1] == "platform") {
    if (parts[2] == "os2" && n > 3) return "platform/os2/" parts[3]
    return "platform/" parts[2]
  }
  if (parts[1] ~ /^(shell|jobs|settings|resources|dskaux|records|contracts|cli)$/) return parts[1]
  return ""
}
function program_folder(p) { return p ~ /^(shell|jobs|settings|resources|dskaux|records|contracts|cli)\// }
# Headers a cipher file may use: its own, the C and C++ libraries, the compiler intrinsics.
function libc_header(h) {
  if (h ~ /^[a-z_]+$/) return 1   # the C++ library
  return h ~ /^(assert|errno|inttypes|limits|pthread|stdalign|stdbool|stddef|stdint|stdio|stdlib|string|unistd|cpuid|immintrin|x86intrin|emmintrin|tmmintrin|smmintrin|wmmintrin|arm_neon)\.h$/
}
function fault(where, text) { printf "%s: %s\n", where, text; bad = 1 }
BEGIN {
  while ((getline p < files) > 0) {
    exists[p] = 1
    if (p ~ /\.(h|hpp|inc)$/) {
      b = basename(p)
      if (b in byname) byname[b] = byname[b] SUBSEP p
      else byname[b] = p
    }
  }
}
{
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  where = file ":" line
  quoted = text ~ /include[[:space:]]*"/
  name = text; sub(/^[^<"]*[<"]/, "", name); sub(/[>"].*$/, "", name)
  dir = dirname(file)

  target = ""
  if (quoted) {
    if (name ~ /\//) { fault(where, "\"" name "\": a path in an include; name the header, its library publishes the directory"); next }
    if ((dir "/" name) in exists) target = dir "/" name
    else if (name in byname) {
      n = split(byname[name], cand, SUBSEP); best = -1
      for (i = 1; i <= n; i++) { c = common(dir "/", cand[i]); if (c > best) { best = c; target = cand[i] } }
    }
    if (target != "" && in_include_dir(target) && dirname(target) != dir)
      fault(where, "\"" name "\": a library'"'"'s public header; include it as <" name ">")
  } else {
    if (name in byname) {
      n = split(byname[name], cand, SUBSEP)
      for (i = 1; i <= n; i++) if (in_include_dir(cand[i])) target = cand[i]
      if (target == "") { fault(where, "<" name ">: a header of the tree outside include/; include it as \"" name "\""); next }
    }
  }

  if (target == "") {
    if (!quoted && file ~ /^platform\/crypt\// && !libc_header(name))
      fault(where, "<" name ">: the cipher module uses nothing but the C library")
    next
  }
  if (file ~ /^platform\// && program_folder(target) && !(file ~ /^platform\/keylib\// && target ~ /^contracts\//))
    fault(where, name ": the platform does not include the program (" target ")")
  if (file ~ /^platform\/os2\/pm\/core\// && target ~ /^platform\/os2\/pm\/drivers\//)
    fault(where, name ": the core does not include a driver (" target ")")
  # The module registers itself with the layer through a weak reference to its declaration.
  if (file ~ /^platform\/crypt\// && target !~ /^platform\/crypt\// &&
      !(file == "platform/crypt/src/exports.cpp" && target == "platform/os2/include/os2lx.h"))
    fault(where, name ": the cipher module uses nothing but the C library (" target ")")
  from = node(file); to = node(target)
  if (from != "" && to != "" && from != to) print from, to > edges
}
END { exit bad }
' || status=1

# A cycle between folders: tsort names its members.
touch "$edges"
sort -u -o "$edges" "$edges"
if ! tsort "$edges" >/dev/null 2>"$edges.err"; then
  echo "the folders include each other:"
  grep -v 'input contains a loop' "$edges.err" | sed 's/^tsort: /  /' | sort -u
  status=1
fi
rm -f "$edges.err"

# No target publishes the source root or a folder above its own.
for cm in $(grep -E '(^|/)CMakeLists\.txt$|\.cmake$' "$files"); do
  awk -v cm="$cm" '
    /include_directories[[:space:]]*\(/ { inside = 1; start = FNR; call = "" }
    inside { call = call " " $0; depth += gsub(/\(/, "(") - gsub(/\)/, ")"); if (depth <= 0) { inside = 0; depth = 0; check() } }
    function check() {
      if (call ~ /\$\{(CMAKE|PROJECT)_SOURCE_DIR\}([^\/]|$)/ || call ~ /SOURCE_DIR\}\/\.\./)
        { printf "%s:%d: an include directory above a library'"'"'s own folder\n", cm, start; bad = 1 }
      if (cm ~ /^platform\// && call ~ /SOURCE_DIR\}\/(shell|jobs|settings|resources|dskaux|records|cli)/)
        { printf "%s:%d: the platform does not include the program\n", cm, start; bad = 1 }
    }
    END { exit bad }
  ' "$cm" || status=1
done

# The cipher library links nothing but itself and the OS/2 headers (a declaration, weakly bound).
awk '
  /target_link_libraries[[:space:]]*\(/ { inside = 1; start = FNR; call = "" }
  inside { call = call " " $0; if ($0 ~ /\)/) { inside = 0; check() } }
  function check(   n, words, i) {
    gsub(/target_link_libraries[[:space:]]*\(|\)/, " ", call)
    n = split(call, words, /[[:space:]]+/)
    for (i = 2; i <= n; i++) {
      if (words[i] == "" || words[i] ~ /^(PUBLIC|PRIVATE|INTERFACE|gost89[a-z0-9_]*|os2headers)$/) continue
      printf "platform/crypt/CMakeLists.txt:%d: the cipher library links %s; it uses nothing but the C library\n", start, words[i]
      bad = 1
    }
  }
  /find_package|pkg_check_modules/ { printf "platform/crypt/CMakeLists.txt:%d: the cipher library looks for a package\n", FNR; bad = 1 }
  END { exit bad }
' platform/crypt/CMakeLists.txt || status=1

[ $status -eq 0 ] && echo "include graph: no forbidden edge"
exit $status
