#!/usr/bin/env bash
# What a screen reader says of the bar: Debian's orca, on a virtual display
# with a session bus, an accessibility bus, a home and a settings folder of
# the test's own (no speech server: it writes what it would speak to its
# debug file), hears the bar summoned, a section switched, a page turned
# (from a button and from a tab), a tab reached, edit mode turned on, a
# button moved and its menu opened, and each time says what a user should
# hear, once. Another copy of orca running as this user keeps orca from
# starting: the test is skipped then.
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

# Each step is a key (or the summons) and the time orca needs on a busy
# machine; orca may speak a step's result while it takes the next key, so
# what it said is held against the whole session's speech in order.
summon() { (cd "$work" && "$work/bar/quillbay") >/dev/null 2>&1; }
key() { xdotool key "$1"; sleep 2.5; }
summon
sleep 3
key ctrl+Next  # Files: its one button
key ctrl+Prior # back to Tools, on its first page
key Next       # the second page
key Home       # the first button, on the first page
key shift+F10  # its menu, its first item chosen
key Escape
key shift+Tab  # the last section button
key Next       # the second page, from the section button: its first button
key shift+Tab  # back to the last section button
key Left       # the one before it
key shift+Tab  # the first section button
key shift+Tab  # round to the last control: edit mode
key space      # edit mode on
key Home       # the first button
key ctrl+Down  # moved one place on
# Until orca is quiet.
last=-1
for _ in $(seq 20); do
  now=$(wc -c <"$work/orca.log")
  [ "$now" = "$last" ] && break
  last=$now
  sleep 1
done
# Orca ends slowly on a TERM when its buses go: it is stopped at once.
kill -KILL "$orca_pid" 2>/dev/null || true
wait "$orca_pid" 2>/dev/null || true
sed -n "s/.*SPEECH OUTPUT: '\(.*\)'{.*/\1/p" "$work/orca.log" | grep -v '^Screen reader on\.$' >"$work/said"
echo "--- orca said:"
sed 's/^/    /' "$work/said"

# What a user should hear, in this order (each a line of orca's speech).
expected=(
  "Ostra Quillbay frame."
  "Tools, page 1 of 2 panel." "Editor program push button." "document."
  "Files panel." "Notes push button." "document, My notes."
  "Tools, page 1 of 2 panel." "Editor program push button."
  "Tools, page 2 of 2 panel." "Calendar program push button."
  "Tools, page 1 of 2 panel." "Editor program push button."
  "Add/Edit Button Text." "1 of 10."
  "Empty page tab." "3 of 3."
  "Tools, page 2 of 2 panel." "Calendar program push button."
  "Empty page tab." "3 of 3."
  "Files page tab." "2 of 3."
  "Tools page tab." "1 of 3."
  "Edit mode check box not checked."
  "checked"
  "Editor program push button."
  "Editor program push button."
)
at=1
for line in "${expected[@]}"; do
  found=$(tail -n +"$at" "$work/said" | grep -nxF -- "$line" | head -n 1 | cut -d: -f1 || true)
  if [ -n "$found" ]; then
    echo "ok: heard \"$line\""
    at=$((at + found))
  else
    echo "FAILED: \"$line\" was not heard where expected (from line $at)"
    failed=1
  fi
done
count() { grep -cxF -- "$1" "$work/said" || true; }
checked() { # WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
checked "the Files section's button is heard once" test "$(count 'Notes push button.')" = 1
checked "each page turn's button is heard once" test "$(count 'Calendar program push button.')" = 2
checked "no control between is heard on a section switch" test "$(grep -c 'Options\|About' "$work/said")" -le 1

[ "$failed" = 0 ] || { echo "--- orca's output"; tail -n 20 "$work/orca.out"; echo "--- bar's output"; cat "$work/bar.log"; }
exit "$failed"
