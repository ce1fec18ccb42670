#!/usr/bin/env bash
# Measures the bar's start-up: builds it, makes a program folder of its own
# with 200 buttons of real programs, files and folders, starts it on
# a virtual display (Xvfb) and prints the time from the process's start until
# the bar is shown and painted, and its resident memory then.
# Targets: under 300 ms and under 60 MB.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${QUILLBAY_BUILD:-build}"
runs="${1:-3}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillbay sound_cues >/dev/null

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/quillbay" "$build"/*.wav "$folder/"

# 200 different real items, as a user's bar holds them: programs, settings
# files and folders of the machine, in four sections of 50.
mapfile -t targets < <(
  {
    find /usr/bin -maxdepth 1 -type f -perm -u+x | sort | head -n 120
    find /etc -maxdepth 1 -type f -name '*.conf' | sort | head -n 40
    find /usr/share -mindepth 1 -maxdepth 1 -type d | sort | head -n 80
  } | head -n 200
)
if ((${#targets[@]} < 200)); then
  echo "fewer than 200 items found; repeating them" >&2
  while ((${#targets[@]} < 200)); do targets+=("${targets[@]}"); done
fi
{
  printf '[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n'
  printf 'SectionNum=4\nSection1Name=Tools\nSection2Name=Files\nSection3Name=Docs\nSection4Name=More\n'
  printf '[Buttons]\n'
  for k in $(seq 1 200); do
    target=${targets[$((k - 1))]}
    section=$(((k - 1) / 50 + 1))
    name=${target##*/}
    printf 'Button%d=%s\377%d\377%s\377%s\377\n' "$k" "$target" "$section" "$name" "$name"
  done
} >"$folder/Quillbay.ini"

# One virtual display for all runs, so that only the bar's start is timed.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  for run in $(seq 1 "$2"); do
    echo "run $run:"
    QUILLBAY_LAUNCH_NS=$(date +%s%N) "$1/quillbay" --startup-report
  done
' measure "$folder" "$runs" 2> >(grep -v XDG_RUNTIME_DIR >&2)
