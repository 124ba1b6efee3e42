#!/usr/bin/env bash
# Starts the most complete front end that the build folder holds.
set -euo pipefail
dir=${1:-build/release}
if [ -x "$dir/src/ui/quorlane" ]; then
  exec "$dir/src/ui/quorlane" "${@:2}"
elif [ -x "$dir/src/cli/quorlane-cli" ]; then
  exec "$dir/src/cli/quorlane-cli" --help
else
  echo "Quorlane is built, but no front end is built yet (neither the desktop program nor quorlane-cli)."
fi
