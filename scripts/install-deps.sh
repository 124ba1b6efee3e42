#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, testing and running Quorlane need.
# With --bench, also the peers that the benchmarks run. Asks dpkg what is missing first, so a
# machine that has everything is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev clang-format clang-tidy
  libsqlite3-dev libcurl4-openssl-dev
  # The feed servers' JSON (sync), and their passwords in the secret service, which a test of
  # quorlane-cli runs on a session bus of its own.
  nlohmann-json3-dev libsecret-1-dev gnome-keyring
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev zlib1g-dev
  libexpat1-dev
  libopencc-dev libopencc-data
  qt6-base-dev qt6-webengine-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
  xvfb xauth fonts-wqy-zenhei appstream desktop-file-utils man-db groff-base bash-completion
  # The desktop notification test runs a session bus of its own.
  dbus-daemon
  perl
  newsboat
  # The whole-program reliability tests: a desktop driven by keys, and a clock that jumps.
  xdotool xclip faketime libfaketime openssl
)
# The desktop peers that `make bench` starts beside the desktop reader, and Node.js for the
# article-extraction yardstick (a Node.js that came with its own npm is left alone).
bench=0
if [ "${1:-}" = "--bench" ]; then
  bench=1
  packages+=(rssguard quiterss x11-utils)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

# With --sync, the Tiny Tiny RSS server that `make test-sync` starts (scripts/ttrss-test-server.sh).
if [ "${1:-}" = "--sync" ]; then
  packages+=(tt-rss postgresql php8.2-cli php8.2-pgsql php8.2-curl)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Mozilla Readability with the jsdom it runs on, pinned: a later jsdom breaks Readability on
# some benchmark pages or needs a newer Node.js. Kept in the build folder, never in the tree.
readability="$(dirname "$0")/../build/readability"
if [ $bench -eq 1 ] && [ ! -d "$readability/node_modules/jsdom" ]; then
  mkdir -p "$readability"
  npm install --prefix "$readability" --no-audit --no-fund @mozilla/readability@0.6.0 jsdom@26.1.0
fi
