#!/usr/bin/env bash
# Builds the Debian package build/tarnvel_<version>_<arch>.deb: the set-up and the build as
# scripts/build.sh does them (extra arguments go to cmake), then CPack from that build tree.
# The last line printed is the package's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
BUILD_DIR=$dir "$top/scripts/build.sh" "$@"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb=$dir/tarnvel_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
cpack --config "$dir/CPackConfig.cmake" -B "$dir"
rm -rf "$dir/_CPack_Packages"
[ -f "$deb" ] || { echo "package.sh: CPack did not write $deb" >&2; exit 1; }
echo "$deb"
