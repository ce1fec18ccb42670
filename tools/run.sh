#!/usr/bin/env bash
# Installs what is missing, builds the bar and starts it. Without a screen it
# shows a screenshot of the bar instead, taken on a virtual display, and ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quillbay sound_cues

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/quillbay "$@"
fi

shot="${QUILLBAY_SCREENSHOT:-$PWD/build/quillbay-screenshot.png}"
echo "There is no display here, so the bar cannot stay on a screen."
echo "Instead this starts it on a virtual display, takes a screenshot of it and ends."
rm -f "$shot"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}" bash tools/with-window-manager.sh \
  build/quillbay --screenshot "$shot" "$@"
if [ -s "$shot" ]; then
  echo "The screenshot of the bar is $shot"
else
  echo "The bar could not be shown on a virtual display; no screenshot was taken." >&2
  exit 1
fi
