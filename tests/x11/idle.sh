#!/usr/bin/env bash
# An idle bar sleeps, with real X on a virtual display and no notification
# area: once its window shows, it wakes for nothing (no timer, no look at the
# X server) until something happens to it.
#   idle.sh QUILLBAY none      no window manager
#   idle.sh QUILLBAY openbox   under a window manager
set -euo pipefail

program=$(realpath "$1")
manager=${2:-none}
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool
[ "$manager" = none ] || needs openbox

portable_bar "$program"
start_display -screen 0 1280x800x24
until_true xdotool getmouselocation >/dev/null 2>&1 || { echo "the virtual display did not answer"; exit 1; }
if [ "$manager" = openbox ]; then
  openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
  pids+=($!)
  manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  until_true manager_running || { echo "openbox did not start"; exit 1; }
fi

{
  printf '[Options]\r\nEnableSound=0\r\nUseHomeSection=0\r\n'
  printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
  printf '[Buttons]\r\nButton1=/bin/true\xff1\xff\xff\xff\r\n'
} >"$work/bar/Quillbay.ini"

# Each thread of the bar with its context switches so far, one a line: a
# thread wakes only by switching in.
switches() {
  local task
  for task in /proc/"$bar_pid"/task/*; do
    awk -v tid="${task##*/}" '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print tid, n + 0 }' \
      "$task/status" 2>/dev/null || true
  done
}

start_bar # returns a second after the window shows
switches >"$work/before"
sleep 8
switches >"$work/after"
# Threads that ended in between are left out; a new one counts whole.
wakes=$(awk 'NR == FNR { was[$1] = $2; next } { n += $2 - was[$1] } END { print n + 0 }' "$work/before" "$work/after")
# A stray event (the window manager's late word on the window) may wake it
# once or twice; a timer wakes it at least once each time it runs, and each
# of its looks at the X server wakes two threads.
if [ "$wakes" -le 2 ]; then
  echo "ok: the idle bar woke $wakes times in 8 s"
else
  echo "FAILED: the idle bar woke $wakes times in 8 s (thread, switches before, after):"
  join "$work/before" "$work/after"
  failed=1
fi
stop_bar

exit "$failed"
