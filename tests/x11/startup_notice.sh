#!/usr/bin/env bash
# A real click on a desktop-entry button, on the display that
# tests/x11/on_display.sh made: the started program finds the ID of its
# startup notice in DESKTOP_STARTUP_ID, unique to the bar and timed by the
# click; an entry that does not take part finds none.
#   startup_notice.sh QUILLBAY
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs xdotool
portable_bar "$program"

recorder="$work/record startup id"
# shellcheck disable=SC2016 # expanded by the recorder, not here
printf '#!/bin/sh\nprintf %%s "${DESKTOP_STARTUP_ID-<none>}" >"$1.tmp" && mv "$1.tmp" "$1"\n' >"$recorder"
chmod 700 "$recorder"
entry() { # file marker more-keys
  printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec="%s" "%s"\n%s' "$recorder" "$2" "$3" >"$1"
}
entry "$work/taking-part.desktop" "$work/seen-1" $'StartupNotify=true\n'
entry "$work/plain.desktop" "$work/seen-2" ''
{
  printf '[Options]\r\nEnableSound=0\r\nWindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\n'
  printf 'WindowHeight=5000\r\nSectionNum=1\r\nSection1Name=Tools\r\n[Buttons]\r\n'
  printf 'Button1=%s\xff1\xffOne\xffOne\xff\r\nButton2=%s\xff1\xffTwo\xffTwo\xff\r\n' \
    "$work/taking-part.desktop" "$work/plain.desktop"
} >"$work/bar/Quillbay.ini"

start_bar
window=$(bar_window)
sleep 1
# The two buttons, one under the other.
xdotool mousemove --window "$window" 37 69 sleep 0.3 click 1 sleep 0.5
xdotool mousemove --window "$window" 37 121 sleep 0.3 click 1 sleep 0.5

check "the entry that takes part starts" test -s "$work/seen-1"
id=$(cat "$work/seen-1" 2>/dev/null || true)
if [[ "$id" =~ ^quillbay-${bar_pid}-[0-9]+_TIME[1-9][0-9]*$ ]]; then
  echo "ok: it finds its notice's ID, timed by the click: $id"
else
  echo "FAILED: it finds its notice's ID, timed by the click: got '$id'"
  failed=1
fi
check "the entry that does not take part starts" test -s "$work/seen-2"
plain=$(cat "$work/seen-2" 2>/dev/null || true)
if [ "$plain" = "<none>" ]; then
  echo "ok: it finds no ID"
else
  echo "FAILED: it finds no ID: got '$plain'"
  failed=1
fi
stop_bar
exit "$failed"
