#!/usr/bin/env bash
# What the bar loads on first use, not at its start, on the display that
# tests/x11/on_display.sh made: GIO (with GObject and what they bring) is
# not loaded while the bar is shown and idle, and a real click on a
# desktop-entry button still starts the entry through it. The window keeps
# the program's icon in every size it is drawn in.
#   lazy_libraries.sh QUILLBAY
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs xdotool xprop
portable_bar "$program"

recorder="$work/record start"
# shellcheck disable=SC2016 # expanded by the recorder, not here
printf '#!/bin/sh\ntouch "$1"\n' >"$recorder"
chmod 700 "$recorder"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec="%s" "%s"\n' "$recorder" "$work/started" \
  >"$work/recorder.desktop"
{
  printf '[Options]\r\nEnableSound=0\r\nWindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\n'
  printf 'WindowHeight=5000\r\nSectionNum=1\r\nSection1Name=Tools\r\n[Buttons]\r\n'
  printf 'Button1=%s\xff1\xffOne\xffOne\xff\r\n' "$work/recorder.desktop"
} >"$work/bar/Quillbay.ini"

loaded() { grep -q "/$1" "/proc/$bar_pid/maps"; }
not_loaded() { ! loaded "$1"; }

start_bar
window=$(bar_window)
# start_bar has waited a second: the bar is painted and its icons drawn.
for library in libgio-2.0.so libgobject-2.0.so; do
  if not_loaded "$library"; then echo "ok: $library is not loaded at the start"; else
    echo "FAILED: $library is not loaded at the start"
    failed=1
  fi
done
icons=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
if [ "$icons" = "Icon (16 x 16) Icon (22 x 22) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) " ]; then
  echo "ok: the window has the program's icon in six sizes"
else
  echo "FAILED: the window has the program's icon in six sizes: got '$icons'"
  failed=1
fi

xdotool mousemove --window "$window" 37 69 sleep 0.3 click 1
check "a click on the desktop entry's button starts it" test -e "$work/started"
check "GIO is loaded for that first start" loaded libgio-2.0.so
stop_bar
exit "$failed"
