#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the most complete front end that the build folder holds.
set -euo pipefail
dir=${1:-build/release}
has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; }
if [ -x "$dir/src/ui/quorlane" ] && has_display; then
  exec "$dir/src/ui/quorlane" "${@:2}"
elif [ -x "$dir/src/cli/quorlane-cli" ]; then
  if [ -x "$dir/src/ui/quorlane" ]; then
    echo "No display is available for the desktop reader; here is quorlane-cli, its terminal counterpart:"
  fi
  exec "$dir/src/cli/quorlane-cli" --help
else
  echo "Quorlane is built, but no front end is built yet (neither the desktop program nor quorlane-cli)."
fi
