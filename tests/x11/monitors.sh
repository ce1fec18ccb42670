#!/usr/bin/env bash
# The bar on the second of two monitors side by side, in the real window on a
# virtual display: one X screen split by RandR into a primary monitor on the
# left and a second one on the right, under a window manager when openbox is
# installed. The bar placed on the second monitor must stay there across
# restarts, shade to that monitor's outer edge leaving its strip there, and
# restore from the strip, also after a restart while shaded; and come onto
# the primary monitor when the second one is unplugged.
#   monitors.sh QUILLBAY
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool xrandr

portable_bar "$program"

# Two monitors of 1280 x 800 pixels (19200 x 12000 twips).
start_display -screen 0 2560x800x24
until_true xdotool getmouselocation >/dev/null 2>&1 || { echo "the virtual display did not answer"; exit 1; }

# The screen's output goes to the left monitor, which makes it the only
# other one; "*" marks it primary.
xrandr --setmonitor '*LEFT' 1280/338x800/211+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 1280/338x800/211+1280+0 none >/dev/null
if [ "$(xrandr --listmonitors | head -n 1)" != "Monitors: 2" ]; then
  echo "skipped: this X server does not split its screen into monitors"
  xrandr --listmonitors
  exit 77
fi

if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi

settings() { # WindowLeft
  {
    printf '[Options]\r\nEnableSound=0\r\nEnableColors=0\r\nWindowShadeMode=1\r\n'
    printf 'WindowLeft=%s\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n' "$1"
    printf 'SectionNum=1\r\nSection1Name=Tools\r\n'
  } >"$work/bar/Quillbay.ini"
}
setting() { sed -n "s/^$1=\(.*\)\r\$/\1/p" "$work/bar/Quillbay.ini"; }

# The left edge of the bar's frame, in pixels of the desktop.
bar_x() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(bar_window)")"
  echo "$X"
}

on_right_monitor() { local x; x=$(bar_x) && [ "$x" -ge 1280 ] && [ "$x" -lt 2560 ]; }
shaded_right() { [ "$(setting WindowShade)" = 1 ] && [ "$(setting WindowLeft)" = 38400 ]; }
restored_right() { [ "$(setting WindowShade)" = 0 ] && [ "$(setting WindowLeft)" = 35900 ]; }

# In the left half of the right-hand monitor: the primary lies beyond that
# monitor's left edge, so the bar must shade to its right edge.
settings 22200
start_bar
check "the bar comes up on the right-hand monitor" on_right_monitor
stop_bar
start_bar
check "it is still there after a restart" on_right_monitor

# A click on the bar's empty middle shades it.
window=$(bar_window)
xdotool mousemove --window "$window" 80 200 sleep 0.2 click 1
check "the bar shades to the right-hand monitor's right edge" shaded_right
# The strip shows its last pixel column at that edge.
xdotool mousemove 2559 300 sleep 0.2 click 1
check "a click on the strip restores it flush with that edge" restored_right
check "restored, it stands on the right-hand monitor" on_right_monitor

# Shaded at the end of a run, it comes up shaded at the same edge.
window=$(bar_window)
xdotool mousemove --window "$window" 80 200 sleep 0.2 click 1
check "shaded again" shaded_right
stop_bar
start_bar
check "after a restart it is still shaded at that edge" shaded_right
xdotool mousemove 2559 300 sleep 0.2 click 1
check "its strip restores it there" restored_right
check "restored after the restart, it stands on the right-hand monitor" on_right_monitor

# Unplugged while the bar is shaded on it, the right-hand monitor leaves the
# bar restored on the primary one, at the same place: its right edge.
window=$(bar_window)
xdotool mousemove --window "$window" 80 200 sleep 0.2 click 1
check "shaded before the monitor goes" shaded_right
xrandr --delmonitor RIGHT >/dev/null
on_left_monitor() { local x; x=$(bar_x) && [ "$x" -ge 0 ] && [ "$x" -lt 1280 ]; }
restored_left() { [ "$(setting WindowShade)" = 0 ] && [ "$(setting WindowLeft)" = 16700 ]; }
check "the monitor unplugged, the bar is restored flush with the primary's right edge" restored_left
check "and it stands on the primary monitor" on_left_monitor
stop_bar

exit "$failed"
