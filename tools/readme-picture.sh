#!/usr/bin/env bash
# Takes the README's picture, docs/bar.png: builds the bar, gives it a folder
# of its own with three sections and a few buttons of real programs, files
# and folders of this machine, starts it on a virtual display under openbox
# and saves the whole window, frame and bottom row included.
set -euo pipefail
picture=$(realpath -m "${1:-$(dirname "$0")/../docs/bar.png}")
cd "$(dirname "$0")/.."

build="${QUILLBAY_BUILD:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillbay >/dev/null

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# What a new user drops first: two programs' menu entries, a folder and a
# document; whatever of them this machine has.
buttons=()
for target in /usr/share/applications/display-im6.q16.desktop /usr/share/applications/python3.11.desktop \
  /usr/share/doc /etc/os-release; do
  [ -e "$target" ] && buttons+=("$target")
done
{
  printf '[Options]\r\nEnableSound=0\r\nEnableColors=0\r\nEnableSystemButtons=1\r\n'
  printf 'WindowLeft=600\r\nWindowTop=600\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
  printf 'SectionNum=3\r\nLastSection=1\r\nSection1Name=Programs\r\nSection2Name=Documents\r\nSection3Name=Games\r\n'
  printf '[Buttons]\r\n'
  k=1
  for target in "${buttons[@]}"; do
    printf 'Button%d=%s\3771\377\377\377\r\n' "$k" "$target"
    k=$((k + 1))
  done
} >"$folder/Quillbay.ini"

mkdir -p "$folder/run"
chmod 700 "$folder/run"
XDG_RUNTIME_DIR="$folder/run" bash tools/with-window-manager.sh \
  "$build/quillbay" --folder "$folder" --screenshot "$picture.new"
mv "$picture.new" "$picture"
echo "The bar's picture: $picture"
