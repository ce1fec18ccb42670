#!/usr/bin/env bash
# Measures how often the idle bar wakes, against the floor (a bare Qt window
# of its size, tools/startup-floor.cpp), and how long a plain program takes
# to start from the click's release, against a bare fork and exec.
#
#   tools/measure-idle.sh [--program FILE] [--seconds S] [--rounds N] [--settle S]
#                         [--only idle|launch] [--parallel]
#
# Each case runs on a desktop of its own: a virtual display (Xvfb), its own
# runtime, home and configuration folders and session bus, a sound server
# (PulseAudio, into a null sink) where sound is on, and a notification area
# (trayer) where the case has one.
# Idle: each case runs for S seconds (60 unless given), counted from some
# seconds after its window shows (5 unless --settle says) and once it has
# used no processor time for 2 s (on a busy machine the start's own last
# work, icons drawn after the first paint, can outlast the settling), N
# times (9 unless given); Qt still empties its pixmap cache once, 30 s after
# the start, inside the first minute. Its wake-ups are the voluntary and
# forced context switches of all its threads (/proc/PID/task/*/status);
# beside them, the processor time it used (ms a minute). Cases: the floor;
# the bar empty, with 200 buttons, and shaded, each with sound off and on;
# all without a notification area and with one. The cases run one after
# another, or all at once with --parallel (wake-ups are counts, which the
# machine's load hardly moves; 9 rounds of 60 s then take about 12 minutes).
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
parallel=""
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
  --parallel) parallel=1; shift ;;
  --only)
    only=$2
    [[ "$only" = idle || "$only" = launch ]] || { echo "measure-idle: --only takes idle or launch" >&2; exit 2; }
    shift 2
    ;;
  *) echo "measure-idle: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool trayer dbus-daemon pulseaudio; do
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
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus"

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
# The idle cases: the bar empty, with 200 buttons and shaded, each with
# sound off and on.
for sound in 0 1; do
  suffix=""
  if [ "$sound" = 1 ]; then suffix=-sound; fi
  make_bar "empty$suffix" "[Options]" EnableSound=$sound "${place[@]}"
  make_bar "full$suffix" "[Options]" EnableSound=$sound "${place[@]}" "${sections[@]}" "${buttons[@]}"
  make_bar "shaded$suffix" "[Options]" EnableSound=$sound WindowShade=1 "${place[@]}" "${sections[@]}" "${buttons[@]}"
done
bars=(empty full shaded empty-sound full-sound shaded-sound)
# The probe's button in section 2 (numbered on from the 50 buttons of
# section 1: the bar reads buttons up to the first gap), the home section 1:
# each click goes home.
make_bar launch "[Options]" EnableSound=0 EnableHide=0 EnableShade=0 UseHomeSection=1 HomeSection=1 \
  LastSection=2 SectionNum=2 Section1Name=Home Section2Name=Probe "${place[@]}" "${buttons[@]:0:51}" \
  "Button51=$(realpath "$build/launch-probe")"$'\377'"2"$'\377'"probe"$'\377'"probe"$'\377'

# A desktop of its own in FOLDER: a virtual display (exported as DISPLAY),
# runtime, home and configuration folders, and a session bus; a sound server
# with SOUND=1 (it plays into nothing), and a notification area (trayer) with
# TRAY=trayer. Its processes join `pids` of the shell that calls it.
private_desktop() { # FOLDER TRAY SOUND
  local folder=$1 tray=$2 sound=$3
  mkdir -p "$folder/runtime" "$folder/home/.config/pulse"
  chmod 700 "$folder/runtime"
  export XDG_RUNTIME_DIR="$folder/runtime" HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config"
  export XDG_CACHE_HOME="$folder/home/.cache" XDG_DATA_HOME="$folder/home/.local/share"
  # A sound server only where this desktop starts one, never one started
  # on demand.
  echo "autospawn = no" >"$folder/home/.config/pulse/client.conf"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$folder/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -qs . "$folder/display" && break; sleep 0.1; done
  DISPLAY=":$(head -n 1 "$folder/display")"
  export DISPLAY
  dbus-daemon --session --nofork --address="unix:path=$folder/bus" >/dev/null 2>&1 &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$folder/bus"
  if [ "$sound" = 1 ]; then
    pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n --load=module-null-sink \
      --load=module-native-protocol-unix >/dev/null 2>&1 &
    pids+=($!)
  fi
  if [ "$tray" = trayer ]; then
    trayer --edge bottom --align right --widthtype request --height 32 --SetDockType false \
      --SetPartialStrut false --expand false >/dev/null 2>&1 &
    pids+=($!)
  fi
  for _ in $(seq 100); do [ -S "$folder/bus" ] && break; sleep 0.1; done
  sleep 1
}

switches() { # PID -> each of its threads with its context switches so far and its name, one a line
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '/^Name:/ { name = $2 } /^(non)?voluntary_ctxt_switches:/ { n += $2 }
      END { print tid, n + 0, name }' "$task/status" 2>/dev/null || true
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
# Ends PID and waits until it is gone (it need not be this shell's child).
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for _ in $(seq 100); do [ -e "/proc/$1" ] || break; sleep 0.1; done
}
# The processor time PID has used, all its threads, in clock ticks.
processor_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Sleeps in the background, so that a signal ends the wait at once.
pause() { sleep "$1" & wait $!; }
idle_round() { # LABEL TITLE PROGRAM...
  local label=$1
  shift
  local pid
  pid=$(start_shown "$@")
  pids+=("$pid")
  pause "$settle"
  local ticks was_ticks
  ticks=$(processor_ticks "$pid")
  for _ in $(seq 30); do
    was_ticks=$ticks
    pause 2
    ticks=$(processor_ticks "$pid")
    [ "$ticks" != "$was_ticks" ] || break
  done
  switches "$pid" >"$case_folder/before"
  pause "$seconds"
  switches "$pid" >"$case_folder/after"
  local used=$(($(processor_ticks "$pid") - ticks))
  # A thread that ended in between is left out (its switches would count
  # negative); one that began counts whole. Then the processor time, and
  # the threads that woke, by name.
  echo "$label $(awk -v s="$seconds" 'NR == FNR { was[$1] = $2; next } { n += $2 - was[$1] }
    END { printf "%.3f", n / s }' "$case_folder/before" "$case_folder/after") $(awk -v t="$used" \
    -v s="$seconds" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t * 1000 / hz * 60 / s }') $(awk \
    'NR == FNR { was[$1] = $2; next } $2 > was[$1] { printf "%s%s:%d", sep, $3, $2 - was[$1]; sep = "," }' \
    "$case_folder/before" "$case_folder/after")"
  stop "$pid"
}
# Every round of one case on a desktop of its own; its lines go to
# "$work/idle.CASE".
idle_case() { # BAR|floor TRAY
  local bar=$1 tray=$2
  case_folder="$work/desktop-$bar-$tray"
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
  trap 'exit 1' TERM INT
  private_desktop "$case_folder" "$tray" "$([[ "$bar" = *-sound ]] && echo 1 || echo 0)"
  # A folder of its own: a bar wakes when its folder changes, as another
  # copy saving its settings there at its end would change it.
  if [ "$bar" != floor ]; then
    cp -r "$work/$bar" "$case_folder/bar"
    cd "$case_folder/bar"
  fi
  local round
  for round in $(seq 1 "$rounds"); do
    if [ "$bar" = floor ]; then
      idle_round "floor/$tray" "Quillbay floor" "$build/startup-floor"
    else
      idle_round "$bar/$tray" "Ostra Quillbay" ./quillbay
    fi
    echo "$bar/$tray: round $round done" >&2
  done >"$work/idle.$bar-$tray"
}

if [ "$only" != launch ]; then
  echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg)" >&2
  for tray in none trayer; do
    for bar in floor "${bars[@]}"; do
      if [ -n "$parallel" ]; then
        (idle_case "$bar" "$tray") &
        pids+=($!)
      else
        (idle_case "$bar" "$tray")
      fi
    done
  done
  [ -z "$parallel" ] || wait
  echo "load after: $(cut -d ' ' -f 1-3 /proc/loadavg)" >&2
  cat "$work"/idle.* >"$work/idle"
  cat "$work/idle"
fi

if [ "$only" != idle ]; then
  private_desktop "$work/desktop-launch" none 0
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

median() { # FILE LABEL [COLUMN]
  awk -v label="$2" -v column="${3:-2}" '$1 == label { print $column }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
if [ "$only" != launch ]; then
  echo "medians over $rounds rounds of $seconds s: wake-ups a second, processor ms a minute"
  for tray in none trayer; do
    floor=$(median "$work/idle" "floor/$tray")
    printf '  %-8s %-12s %s  %s\n' "$tray" floor "$floor" "$(median "$work/idle" "floor/$tray" 3)"
    for bar in "${bars[@]}"; do
      wakes=$(median "$work/idle" "$bar/$tray")
      printf '  %-8s %-12s %s  %s  %s\n' "$tray" "$bar" "$wakes" "$(median "$work/idle" "$bar/$tray" 3)" \
        "$(awk -v w="$wakes" -v f="$floor" 'BEGIN { print (w <= f + 1 / 60 + 1e-9) ? "target met" : "target missed" }')"
    done
  done
fi
if [ "$only" != idle ]; then
  fork_ms=$(median "$work/launch.times" fork)
  click_ms=$(median "$work/launch.times" click)
  printf 'launch, release (or fork) to main(): click %s ms, bare fork and exec %s ms, ratio %s\n' "$click_ms" \
    "$fork_ms" "$(awk -v a="$click_ms" -v b="$fork_ms" 'BEGIN { printf "%.2f", a / b }')"
fi
