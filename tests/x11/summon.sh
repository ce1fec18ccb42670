#!/usr/bin/env bash
# Summons the bar from the keyboard's command, with real X on a virtual
# display: `quillbay` started again brings the running bar back with the
# keyboard focus, and `quillbay --toggle` shades a bar that is in front, or
# brings it back when another window has the focus.
#   summon.sh QUILLBAY none      no window manager: the bar takes the focus
#   summon.sh QUILLBAY openbox   a window manager that prevents focus stealing
set -euo pipefail

program=$(realpath "$1")
manager=${2:-none}
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool xlogo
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
  printf '[Options]\r\nEnableSound=0\r\nEnableHide=1\r\nUseHomeSection=0\r\n'
  printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
  printf 'WindowShade=0\r\nWindowShadeMode=0\r\n'
  printf '[Buttons]\r\nButton1=/bin/true\xff1\xff\xff\xff\r\n'
} >"$work/bar/Quillbay.ini"

later_copy() { # ARGUMENT...
  (cd "$work" && "$work/bar/quillbay" "$@") >"$work/later.log" 2>&1 || {
    echo "the later copy failed"
    cat "$work/later.log"
    exit 1
  }
}
bar_hidden() { ! bar_shown; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(bar_window)" ]; }
shaded() { grep -q $'^WindowShade=1\r$' "$work/bar/Quillbay.ini"; }
unshaded() { grep -q $'^WindowShade=0\r$' "$work/bar/Quillbay.ini"; }
other_window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(xdotool search --name '^xlogo$' | head -n 1)" ]; }

start_bar
window=$(bar_window)

# Hidden after use: started again, the bar is back and has the keyboard.
xdotool mousemove --window "$window" 37 69 sleep 0.2 click 1
check "a click on the button hides the bar" bar_hidden
later_copy
check "a later copy shows the hidden bar" bar_shown
check "the bar has the keyboard focus" focused

# Another window takes the focus: the toggle brings the bar back, not shades it.
xlogo >/dev/null 2>&1 &
pids+=($!)
until_true xdotool search --onlyvisible --name '^xlogo$' >/dev/null || { echo "xlogo did not come up"; exit 1; }
xdotool windowfocus --sync "$(xdotool search --name '^xlogo$' | head -n 1)"
check "another window has the focus" other_window_focused
# Qt takes a moment to see its window lose the focus.
sleep 1
later_copy --toggle
check "the toggle gives the bar the keyboard focus" focused
sleep 1
if shaded; then
  echo "FAILED: the toggle shaded a bar that was behind another window"
  failed=1
else
  echo "ok: the toggle left a bar behind another window unshaded"
fi

# In front: the toggle shades the bar, and the next one rolls it down again.
later_copy --toggle
check "the toggle shades the bar in front" shaded
later_copy --toggle
check "the next toggle brings it back" unshaded
check "and gives it the keyboard focus" focused

stop_bar
exit "$failed"
