#!/usr/bin/env bash
# Builds the Debian package of the bar: builds what it installs in build/
# (or $QUILLBAY_BUILD), then CPack writes package/quillbay_<version>_<arch>.deb
# there, with its dependencies read from the binary. Install it with
#   sudo apt-get install ./build/package/quillbay_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

build="${QUILLBAY_BUILD:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillbay sound_cues app_icons
build=$(cd "$build" && pwd)
if ! log=$(cpack --config "$build/CPackConfig.cmake" -B "$build/package" 2>&1); then
  echo "$log" >&2
  exit 1
fi
ls "$build"/package/quillbay_*.deb
