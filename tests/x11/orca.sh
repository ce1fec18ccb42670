#!/usr/bin/env bash
# What a screen reader says of the bar: Debian's orca, on a virtual display
# with a session bus, an accessibility bus, a home and a settings folder of
# the test's own (no speech server: it writes what it would speak to its
# debug file), hears the bar summoned, a section switched, a page turned, a
# tab reached and a button moved in edit mode, and each time says what a
# user should hear, once. Another copy of orca running as this user keeps
# orca from starting: the test is skipped then.
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb xdotool xlogo dbus-daemon orca
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
pgrep -u "$(id -u)" -x orca >/dev/null && { echo "skipped: another orca runs as this user"; exit 77; }

portable_bar "$program"
start_display -screen 0 1280x1024x24
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
until_true grep -qs . "$work/bus" || { echo "the session bus did not start"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# Tools: eight large buttons, two pages of six; Files: a text-only button;
# Empty: none.
{
  printf '[Options]\r\nEnableSound=0\r\nEnableSystemButtons=0\r\nUseHomeSection=0\r\n'
  printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=6000\r\n'
  printf 'SectionNum=3\r\nLastSection=1\r\nSection1Name=Tools\r\nSection1Size=-1\r\n'
  printf 'Section2Name=Files\r\nSection2Size=3\r\nSection3Name=Empty\r\nSection3Size=-1\r\n'
  printf '[Buttons]\r\n'
  k=1
  for name in Editor Terminal Browser Mail Music Video Calendar Maps; do
    printf 'Button%d=/nowhere/%s\xff1\xff%s program\xff%s\xff\r\n' "$k" "$name" "$name" "$name"
    k=$((k + 1))
  done
  printf 'Button%d=/nowhere/notes.txt\xff2\xffMy notes\xffNotes\xff\r\n' "$k"
} >"$work/bar/Quillbay.ini"

# The window that has the keyboard before the bar is summoned.
xlogo >/dev/null 2>&1 &
pids+=($!)
until_true xdotool search --onlyvisible --name '^xlogo$' >/dev/null || { echo "xlogo did not come up"; exit 1; }
start_bar

# Position speaking on, as a user who wants "2 of 3" has it; no sound, no
# braille.
mkdir -p "$work/orca/home" "$work/orca/prefs"
cat >"$work/orca/prefs/user-settings.conf" <<'JSON'
{"general": {"enablePositionSpeaking": true, "enableSound": false, "enableBraille": false, "enableKeyEcho": false},
 "profiles": {"default": {"profile": ["Default", "default"], "enablePositionSpeaking": true,
                          "enableSound": false, "enableBraille": false, "enableKeyEcho": false}},
 "pronunciations": {}, "keybindings": {}}
JSON
(HOME="$work/orca/home" XDG_CONFIG_HOME="$work/orca/home/.config" XDG_DATA_HOME="$work/orca/home/.local/share" \
  XDG_CACHE_HOME="$work/orca/home/.cache" SPEECHD_CMD=/bin/false SPEECHD_ADDRESS="unix_socket:$work/no-speech" \
  exec orca -u "$work/orca/prefs" --debug-file "$work/orca.log") >"$work/orca.out" 2>&1 &
orca_pid=$!
pids+=("$orca_pid")
orca_ready() { grep -qs "ORCA: Orca is ready\|SPEECH OUTPUT: 'Screen reader on.'" "$work/orca.log"; }
until_true orca_ready || {
  if grep -q "Another Orca" "$work/orca.out"; then echo "skipped: another orca runs as this user"; exit 77; fi
  echo "orca did not start"
  tail -n 20 "$work/orca.out"
  exit 1
}

# What orca said since the last step, one utterance a line.
said_before=0
spoken_now() {
  tail -n +"$((said_before + 1))" "$work/orca.log" | sed -n "s/.*SPEECH OUTPUT: '\(.*\)'.*/\1/p" | grep -v '^$' || true
}
# Does STEP... (a command), waits until orca has said something and then for
# quiet, and keeps what it said in "$work/said".
step() { # STEP...
  said_before=$(wc -l <"$work/orca.log")
  "$@"
  until_true test -n "$(spoken_now)" || true
  local last=""
  for _ in $(seq 10); do
    sleep 0.3
    [ "$(spoken_now)" = "$last" ] && break
    last=$(spoken_now)
  done
  spoken_now >"$work/said"
  echo "--- $*:"
  sed 's/^/    /' "$work/said"
}
# True when the step's speech has a line matching the pattern.
said() { grep -qE "$1" "$work/said"; }
# True when no line of the step's speech matches the pattern.
not_said() { ! grep -qE "$1" "$work/said"; }
# The number of lines of the step's speech matching the pattern.
times_said() { grep -cE "$1" "$work/said" || true; }
checked() { # WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

summon() { (cd "$work" && "$work/bar/quillbay") >/dev/null 2>&1; }
step summon
checked "the summoned bar is heard as a frame" said "Ostra Quillbay frame"
focus_line=$(grep -E "push button|page tab" "$work/said" | head -n 1 || true)
checked "and the control that has the keyboard ($focus_line)" test -n "$focus_line"

step xdotool key ctrl+Next
checked "Ctrl+Page Down: the new section's group and its button, once" said "Files panel.*Notes push button|^Files panel$"
checked "the button is heard once" test "$(times_said 'Notes push button')" = 1
checked "no control in between is heard" not_said "Options|About|Tools"

step xdotool key ctrl+Prior
checked "Ctrl+Page Up: back in Tools, on its first page" said "Tools, page 1 of 2 panel"
checked "its first button, 1 of 6" said "Editor program push button.*1 of 6"

step xdotool key Next
checked "Page Down: the next page is announced" said "Tools, page 2 of 2 panel"
checked "with the button the keyboard lands on" said "(Calendar|Maps) program push button"

step xdotool key shift+Tab
checked "Shift+Tab reaches the tab: 'Tools page tab 1 of 3'" said "Tools page tab.*1 of 3"

step xdotool key ctrl+Next
step xdotool key shift+Tab
checked "the second section's tab says 2 of 3, selected" said "Files page tab.*2 of 3"

# Edit mode, from the keyboard: the last control in Tab order is its
# toggle; a move with Ctrl+Down keeps the keyboard on the moved button.
step xdotool key ctrl+Prior
for _ in $(seq 20); do
  step xdotool key Tab
  said "Edit mode" && break
done
checked "edit mode reads as a toggle button, not pressed" said "Edit mode toggle button not pressed"
step xdotool key space
checked "pressing it says pressed" said "^pressed$|Edit mode toggle button pressed"
step xdotool key ctrl+Prior
checked "back on the first button" said "Editor program push button"
step xdotool key ctrl+Down
checked "Ctrl+Down moves it: it is heard in its new place, 2 of 6" said "Editor program push button.*2 of 6"
checked "and nothing else" test "$(wc -l <"$work/said")" -le 2

[ "$failed" = 0 ] || { echo "--- orca's output"; tail -n 20 "$work/orca.out"; echo "--- bar's output"; cat "$work/bar.log"; }
exit "$failed"
