#!/usr/bin/env bash
# Brings the bar back with real X input on a virtual display:
#   bring_back.sh QUILLBAY tray         a real click on its icon in a real
#                                       XEmbed notification area (trayer)
#   bring_back.sh QUILLBAY second-copy  no notification area; starting the
#                                       program a second time
# Each way must show a bar that was hidden after use, and restore one that
# was shaded. Everything runs in a temporary folder of its own: the bar's
# settings, its TEMP folder, its runtime folder, and no session bus.
set -euo pipefail

program=$(realpath "$1")
way=$2
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool
[ "$way" = tray ] && needs trayer

portable_bar "$program"

start_display -screen 0 1280x800x24
until_true xdotool getmouselocation >/dev/null 2>&1 || { echo "the virtual display did not answer"; exit 1; }

if [ "$way" = tray ]; then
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
fi

settings() { # WindowShade
  {
    printf '[Options]\r\nEnableSound=0\r\nEnableHide=1\r\nUseHomeSection=0\r\n'
    printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
    printf 'WindowShade=%s\r\nWindowShadeMode=0\r\n' "$1"
    printf '[Buttons]\r\nButton1=/bin/true\xff1\xff\xff\xff\r\n'
  } >"$work/bar/Quillbay.ini"
}

bar_hidden() { ! bar_shown; }
restored() { grep -q $'^WindowShade=0\r$' "$work/bar/Quillbay.ini" && grep -q $'^WindowTop=0\r$' "$work/bar/Quillbay.ini"; }

bring_back() { # BUTTON
  if [ "$way" = tray ]; then
    local panel x y X Y WIDTH HEIGHT SCREEN WINDOW
    panel=$(xdotool search --name '^panel$' | head -n 1) # with the one icon in it
    eval "$(xdotool getwindowgeometry --shell "$panel")"
    x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
    xdotool mousemove "$x" "$y" sleep 0.2 click "$1"
  else
    (cd "$work" && "$work/bar/quillbay") >"$work/second.log" 2>&1 || {
      echo "the second copy failed"
      cat "$work/second.log"
      exit 1
    }
  fi
}


# Hidden after use: a click on the bar's button starts /bin/true and hides it.
settings 0
start_bar
icon_embedded() { xwininfo -tree -id "$(xdotool search --name '^panel$' | head -n 1)" | grep -q '("quillbay" '; }
[ "$way" = tray ] && check "the icon sits in the notification area" icon_embedded
window=$(bar_window)
xdotool mousemove --window "$window" 37 69 sleep 0.2 click 1
check "a click on the button hides the bar" bar_hidden
bring_back 1
check "the hidden bar is shown again" bar_shown
stop_bar

# A middle click on the icon is no message: the shaded bar stays shaded.
if [ "$way" = tray ]; then
  settings 1
  start_bar
  bring_back 2
  sleep 2
  if grep -q $'^WindowShade=1\r$' "$work/bar/Quillbay.ini"; then
    echo "ok: a middle click leaves the bar shaded"
  else
    echo "FAILED: a middle click leaves the bar shaded"
    failed=1
  fi
  stop_bar
fi

# Shaded to the top at start: brought back, it rolls down to the top edge.
for button in 1 3; do
  [ "$way" = tray ] || [ "$button" = 1 ] || continue
  settings 1
  start_bar
  bring_back "$button"
  check "the shaded bar is restored (button $button)" restored
  stop_bar
done

exit "$failed"
