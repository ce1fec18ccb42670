#!/usr/bin/env bash
# The bar started before the notification area, as at log-in when it comes
# up before the panel: its icon must be in the notification area (a real
# XEmbed one, trayer) soon after that appears, and a click on it must show
# the bar again.
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool xwininfo trayer

portable_bar "$program"
{
  printf '[Options]\r\nEnableSound=0\r\nEnableHide=1\r\nUseHomeSection=0\r\n'
  printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
  printf '[Buttons]\r\nButton1=/bin/true\xff1\xff\xff\xff\r\n'
} >"$work/bar/Quillbay.ini"

start_display -screen 0 1280x800x24
until_true xdotool getmouselocation >/dev/null 2>&1 || { echo "the virtual display did not answer"; exit 1; }

start_bar

# trayer now and then dies at start on a busy machine: it gets a second try.
for attempt in 1 2; do
  trayer --edge bottom --align right --widthtype request --height 32 --SetDockType false \
    --SetPartialStrut false --expand false >"$work/trayer.log" 2>&1 &
  pids+=($!)
  until_true xdotool search --name '^panel$' >/dev/null 2>&1 && break
  echo "trayer did not start (attempt $attempt):"
  cat "$work/trayer.log"
  [ "$attempt" = 2 ] && exit 1
  kill "${pids[-1]}" 2>/dev/null || true
done

panel() { xdotool search --name '^panel$' | head -n 1; }
icon_embedded() { xwininfo -tree -id "$(panel)" | grep -q '("quillbay" '; }
check "the icon comes into the notification area that appeared after the bar" icon_embedded

# The icon is the bar's: it brings the hidden bar back.
bar_hidden() { ! bar_shown; }
window=$(bar_window)
xdotool mousemove --window "$window" 37 69 sleep 0.2 click 1
check "a click on the button hides the bar" bar_hidden
eval "$(xdotool getwindowgeometry --shell "$(panel)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.2 click 1
check "a click on the late icon shows the bar again" bar_shown
stop_bar

exit "$failed"
