# shellcheck shell=bash
# What the tests with real X share; sourced by them, never run.

# Exits 77 (skipped) unless every named tool is installed.
needs() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# A temporary folder of the test's own, and the processes started in it,
# ended in reverse order: the display goes last, after everything that draws
# on it. KEEP=1 keeps the folder.
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# Polls `$@` for up to 20 seconds.
until_true() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Says whether the condition `$@` came true in time; a failure sets `failed`.
failed=0
check() { # what, condition...
  local what=$1
  shift
  if until_true "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

# Starts a virtual display of its own with these Xvfb arguments, and
# exports DISPLAY once the server has said which it is. The server never
# resets: a reset when its last client leaves refuses the next one for a
# moment, and forgets the monitors set on it.
start_display() {
  Xvfb -displayfd 3 "$@" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  until_true grep -qs . "$work/display" || { echo "the virtual display did not start"; exit 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# A portable copy of the bar at PROGRAM in "$work/bar" (its settings file
# beside it), with its TEMP, runtime and configuration folders in the test's
# folder, no session or system bus, and X11 as its window system.
portable_bar() { # PROGRAM
  mkdir -p "$work/bar" "$work/temp" "$work/runtime" "$work/config"
  chmod 700 "$work/runtime"
  cp "$1" "$work/bar/quillbay"
  export TEMP="$work/temp" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
}

bar_window() { xdotool search --onlyvisible --name '^Ostra Quillbay$' 2>/dev/null | head -n 1; }
bar_shown() { [ -n "$(bar_window)" ]; }

# Starts the portable bar and waits until its window shows; its output goes
# to "$work/bar.log".
start_bar() {
  (cd "$work" && exec "$work/bar/quillbay") >"$work/bar.log" 2>&1 &
  bar_pid=$!
  pids+=("$bar_pid")
  until_true bar_shown || { echo "the bar did not come up"; cat "$work/bar.log"; exit 1; }
  sleep 1
}

stop_bar() {
  kill "$bar_pid" 2>/dev/null || true
  wait "$bar_pid" 2>/dev/null || true
}
