#!/usr/bin/env bash
# The real bar while its settings file breaks under it: deleted, made
# unreadable, swapped for a FIFO and for a file of no key the bar knows.
# Each time the bar keeps its buttons, and its close writes them back into a
# regular file. (The headless tests check what the user is told.)
#   broken_file.sh QUILLBAY FILE_FAULTS_LIBRARY [BREAKAGE...]
# The library makes the file unreadable as for another user: a chmod alone
# does not keep root out.
set -euo pipefail

program=$(realpath "$1")
faults=$(realpath "$2")
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool

portable_bar "$program"
export PULSE_SERVER="unix:$work/no-sound" PIPEWIRE_REMOTE="$work/no-sound"
ini="$work/bar/Quillbay.ini"
settings() {
  {
    printf '[Options]\r\nEnableSound=0\r\nWindowLeft=1500\r\nWindowTop=1500\r\n'
    printf 'SectionNum=2\r\nSection1Name=Tools\r\nSection2Name=Games\r\nHomeSection=2\r\n'
    printf '[Buttons]\r\nButton1=/bin/true\xff1\xfftrue\xfftrue\xff\r\n'
    printf 'Button2=/bin/false\xff2\xfffalse\xfffalse\xff\r\n'
  } >"$ini"
}

start_display -screen 0 1280x800x24
until_true xdotool getmouselocation >/dev/null 2>&1 || { echo "the virtual display did not answer"; exit 1; }

windows() { xdotool search --onlyvisible --name '^Ostra Quillbay$' 2>/dev/null | wc -l; }
message_shown() { [ "$(windows)" -ge 2 ]; }
bar_gone() { ! kill -0 "$bar_pid" 2>/dev/null; }
buttons_saved() {
  [ -f "$ini" ] && [ ! -L "$ini" ] && grep -q $'^Section2Name=Games\r$' "$ini" &&
    grep -q $'^HomeSection=2\r$' "$ini" && grep -qa '^Button2=/bin/false' "$ini"
}

flag="$work/unreadable"
export QB_FAULT_DIR="$work/bar" QB_FAULT_FLAG="$flag" QB_UNREADABLE="$ini"
shift 2
breakages=("$@")
[ ${#breakages[@]} -gt 0 ] || breakages=(deleted unreadable fifo garbage)
for breakage in "${breakages[@]}"; do
  settings
  printf -- '-' >"$flag"
  LD_PRELOAD="$faults" start_bar
  barwin=$(bar_window)
  # The file is watched only once the start-up has ended, a little after the
  # window shows.
  sleep 2
  case $breakage in
  deleted) rm "$ini" ;;
  unreadable) printf 'u' >"$flag" && chmod 000 "$ini" ;;
  fifo) rm "$ini" && mkfifo "$ini" ;;
  garbage) printf '[Other]\r\nName=value\r\n' >"$ini" ;;
  esac
  # A message about the file, when one shows, is answered.
  until_true message_shown || true
  for message in $(xdotool search --onlyvisible --name '^Ostra Quillbay$' | grep -vx "$barwin"); do
    xdotool key --window "$message" Return 2>/dev/null || true
  done
  sleep 1
  if [ "$breakage" = unreadable ]; then
    printf -- '-' >"$flag"
    chmod 644 "$ini"
  fi
  kill -TERM "$bar_pid"
  check "$breakage: the bar closes" bar_gone
  check "$breakage: the buttons survive the close" buttons_saved
  rm -f "$ini"
done
exit "$failed"
