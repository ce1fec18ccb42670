#!/usr/bin/env bash
# A start, a few minutes of use and the end of the bar, with real X input on
# the display that tests/x11/on_display.sh made, and no sound server:
#   quiet_use.sh QUILLBAY bare      no session bus, runtime folder or notification area
#   quiet_use.sh QUILLBAY desktop   a session bus and a notification area
# Standard error must stay empty throughout. The bar is ended by SIGTERM,
# SIGINT and SIGHUP, and under a window manager by its close box's key:
# each time it closes as a close does, saving where the user moved it and
# deleting its leftover temporary files.
set -euo pipefail

program=$(realpath "$1")
variant=$2
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs xdotool xprop xwininfo
[ "$variant" = desktop ] && needs dbus-daemon trayer

mkdir -p "$work/bar" "$work/temp"
cp "$program" "$work/bar/quillbay"
export TEMP="$work/temp"
# No sound server: neither PulseAudio nor PipeWire answers here.
export PULSE_SERVER="unix:$work/no-sound" PIPEWIRE_REMOTE="$work/no-sound"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus"
if [ "$variant" = desktop ]; then
  dbus-daemon --session --nofork --address="unix:path=$work/bus" >/dev/null 2>&1 &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  trayer --edge bottom --align right --widthtype request --height 32 --SetDockType false \
    --SetPartialStrut false --expand false >/dev/null 2>&1 &
  pids+=($!)
else
  # Nor a login session's runtime folder, as under su.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
  unset XDG_RUNTIME_DIR
fi

# Two sections, the second current and empty; sound on, colours on.
settings() {
  {
    printf '[Options]\r\nEnableSound=1\r\nEnableColors=1\r\nEnableSystemButtons=1\r\n'
    printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
    printf 'SectionNum=2\r\nLastSection=2\r\nSection1Name=Tools\r\nSection2Name=Empty\r\n'
    printf '[Buttons]\r\nButton1=/bin/true\xff1\xfftrue\xfftrue\xff\r\n'
  } >"$work/bar/Quillbay.ini"
}

bar_gone() { ! kill -0 "$bar_pid" 2>/dev/null; }
no_leftovers() { [ -z "$(ls -A "$work/temp")" ]; }
saved_at() { # left top, in twips
  grep -q $'^WindowLeft='"$1"$'\r$' "$work/bar/Quillbay.ini" &&
    grep -q $'^WindowTop='"$2"$'\r$' "$work/bar/Quillbay.ini"
}

start_bar() {
  settings
  (cd "$work" && exec "$work/bar/quillbay") >"$work/out.log" 2>"$work/err.log" &
  bar_pid=$!
  pids+=("$bar_pid")
  until_true bar_shown || { echo "the bar did not come up"; cat "$work/err.log"; exit 1; }
  window=$(bar_window)
  # Until the window system has answered the bar's placement.
  sleep 2
}

click() { # x y [button]
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.3 click "${3:-1}" sleep 0.7
}

# Moves the bar as a user would, then leaves a temporary file behind; the
# end must save the place and delete the file.
move_and_leave_a_file() {
  xdotool windowmove "$window" 300 120
  sleep 1
  # Where the frame went: the window manager moves the inside or the frame
  # to 300, 120, as the window's gravity asks; the bar keeps the frame's
  # corner.
  local x y extents
  x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r frame_left _ frame_top _ <<<"${extents:-0,0,0,0}"
  moved_left=$(((x - frame_left) * 15))
  moved_top=$(((y - frame_top) * 15))
  : >"$work/temp/~left.tmp"
}

expect_a_clean_end() { # how, exit status
  check "$1 ends the bar" bar_gone
  wait "$bar_pid" && status=0 || status=$?
  [ "$status" = "$2" ] && echo "ok: $1 exits with status $2" || {
    echo "FAILED: $1 exits with status $status"
    failed=1
  }
  check "$1 saves where the bar was moved" saved_at "$moved_left" "$moved_top"
  check "$1 deletes the leftover temporary files" no_leftovers
  if [ -s "$work/err.log" ]; then
    echo "FAILED: standard error after $1:"
    cat "$work/err.log"
    failed=1
  else
    echo "ok: nothing on standard error until $1"
  fi
}

# A start and a few minutes of use: a section, the program button, the
# options panel, edit mode, the button menu, the shade and its restore.
start_bar
click 60 15       # the first section
click 37 69       # its button: starts /bin/true
click 60 40       # the empty section again
click 8 15        # options: the panel slides out
click 8 15        # and closes
click 47 300      # edit mode on
click 47 300      # and off
click 37 69       # nothing there in the empty section: the shade rolls up
sleep 1
# Around the window manager the bar has a window of its own.
shaded=$(bar_window)
eval "$(xdotool getwindowgeometry --shell "$shaded")"
[ "$Y" -lt 0 ] && echo "ok: the bar is shaded" || { echo "FAILED: the bar is shaded"; failed=1; }
xdotool mousemove $((X + 80)) $((Y + HEIGHT - 6)) sleep 0.3 click 1 sleep 2
rolled_down() { eval "$(xdotool getwindowgeometry --shell "$(bar_window)")" && [ "$Y" -ge 0 ]; }
check "the shaded bar rolls back down" rolled_down
window=$(bar_window)
sleep 2
click 60 15
click 37 69 3     # the button menu
xdotool key Escape
sleep 1
move_and_leave_a_file
kill -TERM "$bar_pid"
expect_a_clean_end "SIGTERM" 0

for signal in INT HUP; do
  start_bar
  move_and_leave_a_file
  kill -"$signal" "$bar_pid"
  expect_a_clean_end "SIG$signal" 0
done

if [ "${QUILLBAY_TEST_WINDOW_MANAGER:-none}" != none ]; then
  start_bar
  move_and_leave_a_file
  xdotool windowactivate --sync "$window" key alt+F4
  expect_a_clean_end "the close box's key" 0
fi

exit "$failed"
