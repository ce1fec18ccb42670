#!/usr/bin/env bash
# Takes the README's picture of the bar on Windows, docs/bar-windows.png:
# builds quillbay.exe, gives it a folder of its own with three sections and a
# few of Wine's own programs, folders and documents, runs it under Wine in a
# virtual desktop (where Wine draws the Windows frame itself) on a virtual
# display, and saves the whole window, frame included.
set -euo pipefail
picture=$(realpath -m "${1:-$(dirname "$0")/../docs/bar-windows.png}")
cd "$(dirname "$0")/.."

build=$(realpath -m "${QUILLBAY_WINDOWS_BUILD:-build-windows}")
bash tools/build-windows.sh "$build" >/dev/null

folder=$(mktemp -d)
xvfb_pid=
bar_pid=
stop() {
  wineserver -k 2>/dev/null || true
  [ -z "$bar_pid" ] || wait "$bar_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop EXIT

export WINEPREFIX="$folder/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
unset WAYLAND_DISPLAY
wine=$(command -v wine || echo /usr/lib/wine/wine64)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$folder/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$folder/display" ] && break
  sleep 0.1
done
[ -s "$folder/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=$(head -n 1 "$folder/display")
export DISPLAY=":$display"
"$wine" wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
# Wine draws the frame's buttons with Marlett, which this Wine finds only in
# the prefix's own fonts folder.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi

mkdir -p "$folder/bar"
cp "$build/quillbay.exe" "$folder/bar/"
# What a new user drops first: two programs, a folder and a document.
{
  printf '[Options]\r\nEnableSound=0\r\nEnableColors=0\r\nEnableSystemButtons=1\r\n'
  printf 'WindowLeft=0\r\nWindowTop=0\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
  printf 'SectionNum=3\r\nLastSection=1\r\nSection1Name=Programs\r\nSection2Name=Documents\r\nSection3Name=Games\r\n'
  printf '[Buttons]\r\n'
  k=1
  for target in 'c:\windows\notepad.exe' 'c:\windows\regedit.exe' 'c:\windows' 'c:\windows\win.ini'; do
    printf 'Button%d=%s\3771\377\377\377\r\n' "$k" "$target"
    k=$((k + 1))
  done
} >"$folder/bar/Quillbay.ini"

bar_exe="Z:${folder//\//\\}\\bar\\quillbay.exe"
"$wine" explorer /desktop=quillbay,320x440 "$bar_exe" </dev/null >/dev/null 2>&1 &
bar_pid=$!
# The bar's window, at the corner of the virtual desktop, which stands at
# the corner of the screen.
window=
for _ in $(seq 150); do
  window=$(xdotool search --name '^Ostra Quillbay$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the bar did not come up" >&2; exit 1; }
# Its icons drawn.
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root "$folder/screen.png"
convert "$folder/screen.png" -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$picture.new"
mv "$picture.new" "$picture"
echo "The bar's picture on Windows: $picture"
