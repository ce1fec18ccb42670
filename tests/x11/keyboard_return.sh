#!/usr/bin/env bash
# A bar put out of sight gives the keyboard back, with real X on a virtual
# display: rolled up by `quillbay --toggle`, by a click on its empty area or
# hidden after a start, it hands the focus to the window that had it before
# the bar was summoned, and Enter typed then starts none of its buttons.
#   keyboard_return.sh QUILLBAY none      no window manager
#   keyboard_return.sh QUILLBAY openbox   under a window manager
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

# The button leaves a mark each time it is started.
printf '#!/bin/sh\necho started >>"%s"\n' "$work/started" >"$work/mark.sh"
chmod +x "$work/mark.sh"
write_settings() { # EXTRA-OPTION
  {
    printf '[Options]\r\nEnableSound=0\r\nUseHomeSection=0\r\n%s\r\n' "$1"
    printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
    printf 'WindowShade=0\r\nWindowShadeMode=0\r\n'
    printf '[Buttons]\r\nButton1=%s\xff1\xff\xff\xff\r\n' "$work/mark.sh"
  } >"$work/bar/Quillbay.ini"
}

later_copy() { # ARGUMENT...
  (cd "$work" && "$work/bar/quillbay" "$@") >"$work/later.log" 2>&1 || {
    echo "the later copy failed"
    cat "$work/later.log"
    exit 1
  }
}
other() { xdotool search --name '^xlogo$' | head -n 1; }
bar_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(bar_window)" ]; }
other_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(other)" ]; }
bar_hidden() { ! bar_shown; }
shaded() { grep -q $'^WindowShade=1\r$' "$work/bar/Quillbay.ini"; }
started_times() { [ -f "$work/started" ] && wc -l <"$work/started" || echo 0; }
# Enter typed now must not start the bar's button.
enter_starts_nothing() { # WHAT
  local before
  before=$(started_times)
  xdotool key Return
  xdotool type pho
  xdotool key Return
  sleep 1
  if [ "$(started_times)" = "$before" ]; then
    echo "ok: Enter after $1 starts nothing"
  else
    echo "FAILED: Enter after $1 started the bar's button"
    failed=1
  fi
}

# Summoned from the other window by the toggle, rolled up by the next one.
write_settings ""
start_bar
# The other window, once the bar (and the window manager) stand.
xlogo >/dev/null 2>&1 &
pids+=($!)
until_true xdotool search --onlyvisible --name '^xlogo$' >/dev/null || { echo "xlogo did not come up"; exit 1; }
xdotool windowfocus --sync "$(other)"
check "the other window has the keyboard" other_focused
sleep 1
later_copy --toggle
check "the toggle gives the bar the keyboard" bar_focused
later_copy --toggle
check "the next toggle rolls the bar up" shaded
check "and gives the keyboard back to the other window" other_focused
enter_starts_nothing "the toggle rolled the bar up"

# A click on the bar's empty area rolls it up as well.
later_copy --toggle
check "the toggle brings the bar back" bar_focused
window=$(bar_window)
xdotool mousemove --window "$window" 130 150 sleep 0.2 click 1
check "a click on the empty area rolls the bar up" shaded
check "and gives the keyboard back" other_focused
enter_starts_nothing "a click rolled the bar up"
stop_bar

# Hidden after a start from the keyboard.
write_settings "EnableHide=1"
start_bar
xdotool windowfocus --sync "$(other)"
sleep 1
later_copy
check "a later copy gives the bar the keyboard" bar_focused
xdotool key Return
started_once() { [ "$(started_times)" = 1 ]; }
check "Enter starts the focused button" started_once
check "the bar hides after the start" bar_hidden
check "and gives the keyboard back" other_focused
enter_starts_nothing "the bar hid"

stop_bar
exit "$failed"
