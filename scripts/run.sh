#!/usr/bin/env bash
# Set-up, build and start the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
if [ -x "$top/build/bin/tarnvel" ]; then
  exec "$top/build/bin/tarnvel"
fi
echo "Built into build/; the program build/bin/tarnvel does not exist yet."
