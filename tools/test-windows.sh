#!/usr/bin/env bash
# Runs the tests of a Windows build under Wine, in a fresh Wine prefix inside
# the build folder:
#   tools/test-windows.sh [BUILD_FOLDER]   (default build-windows)
# Tests run twice. Those without the label windows-display run with no
# display: a question Windows would ask (a copy's error box) cannot wait for
# an answer that never comes. Those labelled windows-display open windows;
# they run on a virtual display (Xvfb) of their own, which goes at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=$(realpath "${1:-build-windows}")
export WINEPREFIX="$folder/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes C.UTF-8 as English, with Windows' western code page 1252,
# which the text tests expect, and UTF-8 names on the Linux side.
export LANG=C.UTF-8 LC_ALL=
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
wine=$(command -v wine || echo /usr/lib/wine/wine64)

xvfb_pid=
stop() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop EXIT

# The server and its services start outside ctest, whose pipes they would
# hold open; the server then stays up between the tests' processes. The
# desktop process picks its display driver when it starts, so each run gets
# a server of its own.
start_wine() {
  wineserver -p </dev/null >/dev/null 2>&1
  "$wine" wineboot </dev/null >/dev/null 2>&1
}

"$wine" wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
start_wine
status=0
ctest --test-dir "$folder" --output-on-failure -j "$(nproc)" -LE windows-display || status=$?
wineserver -k 2>/dev/null || true
wineserver -w

# Xvfb picks a free display number and writes it to the descriptor given.
display_number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_number_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_number_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_number_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
display_number=$(head -n1 "$display_number_file")
export DISPLAY=":$display_number"
rm -f "$display_number_file"

start_wine
ctest --test-dir "$folder" --output-on-failure -j "$(nproc)" -L windows-display || status=$?
exit "$status"
