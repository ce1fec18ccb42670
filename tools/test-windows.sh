#!/usr/bin/env bash
# Runs the tests of a Windows build under Wine, in a fresh Wine prefix inside
# the build folder:
#   tools/test-windows.sh [BUILD_FOLDER]   (default build-windows)
# Nothing these tests start opens a window, so they run without a display:
# a question Windows would ask (a copy's error box) cannot wait for an answer
# that never comes.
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

trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine" wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
# The server and its services start here, not under ctest, whose pipes they
# would hold open; the server then stays up between the tests' processes.
wineserver -p </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1
ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
