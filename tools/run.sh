#!/usr/bin/env bash
# Installs what is missing, builds the bar and starts it. Without a screen it
# starts a virtual display, says so, and saves a screenshot of the bar.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quillbay sound_cues

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/quillbay "$@"
fi

shot="${QUILLBAY_SCREENSHOT:-$PWD/build/quillbay-screenshot.png}"
echo "No display found: starting the bar on a virtual display (Xvfb)."
xvfb-run -a -s "-screen 0 1280x800x24" build/quillbay --screenshot "$shot" "$@"
echo "Screenshot of the bar: $shot"
