#!/usr/bin/env bash
# The bar as a screen reader reads it: the real bar on a virtual display, with
# a session bus and an accessibility bus (at-spi2-core) of the test's own; its
# accessible tree is read, and its tabs and buttons pressed, through AT-SPI
# (pyatspi) by tests/x11/accessible_tree.py, or its focus events heard by
# tests/x11/focus_events.py while real keys are pressed.
#   accessible.sh QUILLBAY [CHECKS [MANAGER]]   CHECKS a script beside this
#   one (accessible_tree.py unless given); MANAGER none (the default) or
#   openbox, the window manager the bar runs under
set -euo pipefail

program=$(realpath "$1")
checks=${2:-accessible_tree.py}
manager=${3:-none}
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool dbus-daemon
[ "$manager" = none ] || needs openbox
launcher=/usr/libexec/at-spi-bus-launcher
# Debian's python, which python3-pyatspi is for, whatever python3 is first on the path.
python=/usr/bin/python3
[ -x "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }

portable_bar "$program"
start_display -screen 0 1280x1024x24
if [ "$manager" = openbox ]; then
  openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
  pids+=($!)
  manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  until_true manager_running || { echo "openbox did not start"; exit 1; }
fi

# The session bus the accessibility bus is found on.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
until_true grep -qs . "$work/bus" || { echo "the session bus did not start"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# Tools: eight large buttons, two pages of three rows by two columns; Files:
# text-only; Empty: no buttons.
{
  printf '[Options]\r\nEnableSound=0\r\nEnableSystemButtons=1\r\nEnableColors=1\r\n'
  printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=6000\r\n'
  printf 'SectionNum=3\r\nLastSection=1\r\nSection1Name=Tools\r\nSection1Size=-1\r\n'
  printf 'Section2Name=Files\r\nSection2Size=3\r\nSection3Name=Empty\r\nSection3Size=-1\r\n'
  printf '[Buttons]\r\n'
  k=1
  for name in Editor Terminal Browser Mail Music Video Calendar Maps; do
    printf 'Button%d=/nowhere/%s\xff1\xff%s program\xff%s\xff\r\n' "$k" "$name" "$name" "$name"
    k=$((k + 1))
  done
  printf 'Button%d=/nowhere/notes.txt\xff2\xffMy notes\xffNotes\xff\r\n' "$k"
} >"$work/bar/Quillbay.ini"

start_bar
# The checks summon the bar as a user does: the portable copy started again.
export QUILLBAY_AGAIN="$work/bar/quillbay"
"$python" "$(dirname "$0")/$checks" || failed=1
[ "$failed" = 0 ] || { echo "--- bar's output"; cat "$work/bar.log"; }
exit "$failed"
