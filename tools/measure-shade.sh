#!/usr/bin/env bash
# Measures the window shade in the real window: builds the bar, starts it on
# a virtual display (Xvfb) from a program folder of its own, shades it and
# restores it once to the top and once to the side, and prints how long each
# animation took against the time its steps' 1 ms sleeps alone would give.
# With openbox installed it runs as the window manager, as on a desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${QUILLBAY_BUILD:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillbay sound_cues >/dev/null

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/quillbay" "$build"/*.wav "$folder/"
# Sound off: the steps alone are measured. The bar in the left half of the
# screen, so that it shades to the left side.
{
  printf '[Options]\nEnableSound=0\nWindowLeft=3000\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n'
  printf 'SectionNum=1\nSection1Name=Tools\n[Buttons]\n'
  printf 'Button1=/usr/bin/env\3771\377env\377env\377\n'
} >"$folder/Quillbay.ini"

if command -v openbox >/dev/null; then
  echo "window manager: openbox"
else
  echo "window manager: none (install openbox to measure with one)"
fi
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash -c '
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    manager=$!
    sleep 1
  fi
  status=0
  "$1/quillbay" --measure-shade || status=$?
  if [ -n "${manager:-}" ]; then kill "$manager"; fi
  exit "$status"
' measure "$folder" 2> >(grep -v XDG_RUNTIME_DIR >&2)
