#!/usr/bin/env bash
# Measures how often the idle bar wakes, against the floor (a bare Qt window
# of its size, tools/startup-floor.cpp), and how long a plain program takes
# to start from the click's release, against a bare fork and exec; all on
# one virtual display (Xvfb), side by side.
#
#   tools/measure-idle.sh [--program FILE] [--seconds S] [--rounds N] [--settle S]
#                         [--only idle|launch]
#
# Idle: each case runs alone for S seconds (60 unless given), counted from
# some seconds after its window shows (5 unless --settle says), N times (9
# unless given): the start's own last work (icons drawn after the first
# paint) is over by then; Qt still empties its pixmap cache once, 30 s after
# the start, inside the first minute. Its wake-ups are the voluntary and forced
# context switches of all its threads (/proc/PID/task/*/status). Cases: the
# floor; the bar empty, with 200 buttons, and shaded; without a notification
# area and with one (trayer); the 200-button bar with sound on too.
# Launch: N rounds of a click on a button that starts tools/launch-probe.cpp
# from a bar whose home section is another one (so that the click also
# re-arranges the bar), timed from the release (XTEST) to the probe's main(),
# beside N bare fork-and-execs of the same probe (tools/launch-latency.cpp).
# Prints each round, then the medians.
#
# Targets: the idle bar at most one wake-up a minute above the floor, in
# every case; the click's launch at most 2 x the bare fork and exec.
set -euo pipefail
cd "$(dirname "$0")/.."

program=""
seconds=60
rounds=9
settle=5
only=""
while (($#)); do
  case "$1" in
  --program)
    program=$(realpath "${2:-}")
    [ -x "$program" ] || { echo "measure-idle: --program needs the bar's program file" >&2; exit 2; }
    shift 2
    ;;
  --seconds) seconds=$2; shift 2 ;;
  --rounds) rounds=$2; shift 2 ;;
  --settle) settle=$2; shift 2 ;;
  --only)
    only=$2
    [[ "$only" = idle || "$only" = launch ]] || { echo "measure-idle: --only takes idle or launch" >&2; exit 2; }
    shift 2
    ;;
  *) echo "measure-idle: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool trayer; do
  command -v "$tool" >/dev/null || { echo "measure-idle: $tool is missing; run tools/install-deps.sh" >&2; exit 2; }
done
pkg-config --exists xcb-xtest || { echo "measure-idle: the XCB XTEST headers are missing; run tools/install-deps.sh" >&2; exit 2; }

build="${QUILLBAY_BUILD:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_targets=(sound_cues)
[ -n "$program" ] || build_targets+=(quillbay)
cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}" >/dev/null
[ -n "$program" ] || program="$build/quillbay"
# shellcheck disable=SC2046
c++ -O2 -fPIC -std=c++20 tools/startup-floor.cpp -o "$build/startup-floor" $(pkg-config --cflags --libs Qt6Widgets)
# shellcheck disable=SC2046
c++ -O2 -std=c++20 tools/launch-latency.cpp -o "$build/launch-latency" $(pkg-config --cflags --libs xcb xcb-xtest)
c++ -O2 -std=c++20 tools/launch-probe.cpp -o "$build/launch-probe"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus"
unset WAYLAND_DISPLAY

# A bar of its own for each setting: NAME, then the lines of its settings file.
make_bar() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  cp "$program" "$work/$name/quillbay"
  cp "$build"/*.wav "$work/$name/"
  printf '%s\r\n' "$@" >"$work/$name/Quillbay.ini"
}
place=(WindowLeft=1500 WindowTop=1500 WindowWidth=2500 WindowHeight=5000)
mapfile -t programs < <(find /usr/bin -maxdepth 1 -type f -perm -u+x | sort | head -n 200)
buttons=("[Buttons]")
for k in $(seq 1 200); do
  target=${programs[$(((k - 1) % ${#programs[@]}))]}
  buttons+=("Button$k=$target"$'\377'"$(((k - 1) / 50 + 1))"$'\377'"${target##*/}"$'\377'"${target##*/}"$'\377')
done
sections=(SectionNum=4 Section1Name=Tools Section2Name=Files Section3Name=Docs Section4Name=More)
make_bar empty "[Options]" EnableSound=0 "${place[@]}"
make_bar full "[Options]" EnableSound=0 "${place[@]}" "${sections[@]}" "${buttons[@]}"
make_bar sound "[Options]" EnableSound=1 "${place[@]}" "${sections[@]}" "${buttons[@]}"
make_bar shaded "[Options]" EnableSound=0 WindowShade=1 "${place[@]}" "${sections[@]}" "${buttons[@]}"
# The probe's button in section 2 (numbered on from the 50 buttons of
# section 1: the bar reads buttons up to the first gap), the home section 1:
# each click goes home.
make_bar launch "[Options]" EnableSound=0 EnableHide=0 EnableShade=0 UseHomeSection=1 HomeSection=1 \
  LastSection=2 SectionNum=2 Section1Name=Home Section2Name=Probe "${place[@]}" "${buttons[@]:0:51}" \
  "Button51=$(realpath "$build/launch-probe")"$'\377'"2"$'\377'"probe"$'\377'"probe"$'\377'

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -qs . "$work/display" && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

switches() { # PID -> each of its threads with its context switches so far, one a line
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print tid, n + 0 }' \
      "$task/status" 2>/dev/null || true
  done
}
# Starts PROGRAM... and waits for a window titled TITLE; echoes its pid.
start_shown() { # TITLE PROGRAM...
  local title=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 200); do
    xdotool search --name "^$title\$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  echo "$pid"
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
idle_round() { # LABEL TITLE PROGRAM...
  local label=$1
  shift
  local pid
  pid=$(start_shown "$@")
  sleep "$settle"
  switches "$pid" >"$work/before"
  sleep "$seconds"
  switches "$pid" >"$work/after"
  # A thread that ended in between is left out (its switches would count
  # negative); one that began counts whole.
  echo "$label $(awk -v s="$seconds" 'NR == FNR { was[$1] = $2; next } { n += $2 - was[$1] }
    END { printf "%.3f", n / s }' "$work/before" "$work/after")"
  stop "$pid"
}

if [ "$only" != launch ]; then
  : >"$work/idle"
  for tray in none trayer; do
    tray_pid=""
    if [ "$tray" = trayer ]; then
      trayer --edge bottom --align right --widthtype request --height 32 --SetDockType false \
        --SetPartialStrut false --expand false >/dev/null 2>&1 &
      tray_pid=$!
      sleep 1
    fi
    for round in $(seq 1 "$rounds"); do
      idle_round "floor/$tray" "Quillbay floor" "$build/startup-floor" | tee -a "$work/idle"
      for bar in empty full shaded sound; do
        (cd "$work/$bar" && idle_round "$bar/$tray" "Ostra Quillbay" ./quillbay) | tee -a "$work/idle"
      done
      echo "round $round done" >&2
    done
    [ -z "$tray_pid" ] || stop "$tray_pid"
  done
fi

if [ "$only" != idle ]; then
  export LAUNCH_PROBE_FIFO="$work/probe.fifo"
  "$build/launch-latency" fork "$build/launch-probe" "$rounds" | sed 's/^/fork /' | tee "$work/launch.times"
  bar_pid=$(cd "$work/launch" && start_shown "Ostra Quillbay" ./quillbay)
  sleep 2
  window=$(xdotool search --name '^Ostra Quillbay$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The probe's button: the first of section 2 while it shows, below the two
  # section buttons. Each click returns to section 1, so section 2 is shown
  # again (its section button is the second) before the next.
  : >"$work/clicks"
  for _ in $(seq 1 "$rounds"); do
    xdotool mousemove --window "$window" 80 42 click 1 >/dev/null 2>&1 # the section button of "Probe"
    sleep 0.5
    "$build/launch-latency" click $((X + 37)) $((Y + 90)) 1 | sed 's/^/click /' | tee -a "$work/launch.times" || true
  done
  stop "$bar_pid"
fi

median() { # FILE LABEL
  awk -v label="$2" '$1 == label { print $2 }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
if [ "$only" != launch ]; then
  echo "medians over $rounds rounds of $seconds s, wake-ups a second:"
  for tray in none trayer; do
    printf '  %-8s floor %s' "$tray" "$(median "$work/idle" "floor/$tray")"
    for bar in empty full shaded sound; do printf ', %s %s' "$bar" "$(median "$work/idle" "$bar/$tray")"; done
    printf '\n'
  done
fi
if [ "$only" != idle ]; then
  fork_ms=$(median "$work/launch.times" fork)
  click_ms=$(median "$work/launch.times" click)
  printf 'launch, release (or fork) to main(): click %s ms, bare fork and exec %s ms, ratio %s\n' "$click_ms" \
    "$fork_ms" "$(awk -v a="$click_ms" -v b="$fork_ms" 'BEGIN { printf "%.2f", a / b }')"
fi
