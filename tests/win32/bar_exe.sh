#!/usr/bin/env bash
# quillbay.exe under Wine on the virtual display the windows-display tests
# get, with real X input:
#   bar_exe.sh QUILLBAY_EXE WINDOW_PROBE_EXE SHOW_ARGUMENTS_EXE
# A portable copy of the bar runs from a folder of its own, its settings
# beside it. The default bar has the size it has on Linux; a real click on a
# button starts a program with its exact command line; a hidden bar comes
# back when the program starts a second time; a shaded one comes back with a
# left click on its icon in the notification area, or with a second start;
# and the bar writes nothing of its own to standard error. The libraries of
# sounds, dialogs and screen readers are not loaded before they are needed:
# a screen reader's question loads its own, and so does the first sound. The program
# carries its icon in every size Windows asks for and tells its name and
# version. From a folder whose name the code page cannot hold, it keeps its
# settings beside itself, by the folder's short name.
set -euo pipefail

program=$(realpath "$1")
probe=$(realpath "$2")
printer=$(realpath "$3")
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "skipped: needs a display and xdotool"
  exit 77
fi
wine=$(command -v wine || echo /usr/lib/wine/wine64)
work=$(mktemp -d /tmp/quillbay-program-XXXXXX)
bar_pid=
failed=0
title="Ostra Quillbay"

stop_bar() {
  [ -n "$bar_pid" ] || return 0
  "$wine" "$probe" close "$title" >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    kill -0 "$bar_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$bar_pid" 2>/dev/null || true
  wait "$bar_pid" 2>/dev/null || true
  bar_pid=
}
cleanup() {
  stop_bar
  rm -rf "$work"
}
trap cleanup EXIT

until_true() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
check() { # what, condition...
  local what=$1
  shift
  if until_true "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

mkdir -p "$work/bar"
cp "$program" "$work/bar/quillbay.exe"
export QUILLBAY_ARGUMENTS_OUT
QUILLBAY_ARGUMENTS_OUT=$(windows_path "$work/seen")

bar_rect() { "$wine" "$probe" rect "$title" 2>/dev/null | tr -d '\r'; }
bar_shown() { [ -n "$(bar_rect)" ]; }
bar_hidden() { ! bar_shown; }
start_bar() { # the bar comes up, its output in $work/out and $work/err
  (cd "$work" && exec "$wine" "$work/bar/quillbay.exe") >"$work/out" 2>"$work/err" &
  bar_pid=$!
  until_true bar_shown || { echo "the bar did not come up"; cat "$work/err"; exit 1; }
  sleep 1
}
second_copy() {
  (cd "$work" && timeout 60 "$wine" "$work/bar/quillbay.exe") >"$work/second.log" 2>&1 || {
    echo "the second copy failed"
    cat "$work/second.log"
    failed=1
  }
}
# Lines of Wine's own (its loader's notes on the drives it maps) are not the bar's.
own_errors() { grep -v '^wine: ' "$work/err" || true; }
settings() { # EnableHide WindowShade [EnableSound]
  {
    printf '[Options]\r\nEnableSound=%s\r\nEnableHide=%s\r\nUseHomeSection=0\r\n' "${3:-0}" "$1"
    printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
    printf 'WindowShade=%s\r\nWindowShadeMode=0\r\nSectionNum=1\r\nSection1Name=Tools\r\n' "$2"
    printf '[Buttons]\r\nButton1=%s "two words" plain\xff1\xffprinter\xffPrinter\xff\r\n' "$(windows_path "$printer")"
  } >"$work/bar/Quillbay.ini"
}
restored() { grep -q $'^WindowShade=0\r$' "$work/bar/Quillbay.ini" && grep -q $'^WindowTop=0\r$' "$work/bar/Quillbay.ini"; }

# The default bar: 2500 x 5000 twips outside, 167 x 333 pixels as on Linux;
# a frame larger than the layout allows for (8 x 22 pixels) adds its excess
# outside.
start_bar
read -r _ _ width height frame_width frame_height _ _ <<<"$(bar_rect)"
expected_width=$((167 - (frame_width < 8 ? frame_width : 8) + frame_width))
expected_height=$((333 - (frame_height < 22 ? frame_height : 22) + frame_height))
if [ "$width x $height" = "$expected_width x $expected_height" ]; then
  echo "ok: the default bar is $width x $height pixels (frame $frame_width x $frame_height)"
else
  echo "FAILED: the default bar is $width x $height pixels, not $expected_width x $expected_height"
  failed=1
fi
stop_bar
check "the bar saved its settings beside the program" test -s "$work/bar/Quillbay.ini"
resources=$("$wine" "$probe" resources "$(windows_path "$program")" 2>/dev/null | tr -d '\r' || true)
version=$(sed -n 's/^project(OstraQuillbay VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
for line in "icon sizes: 16 20 24 32 40 48 64 256" "version: $version" "ProductName: Ostra Quillbay" \
  "FileDescription: Ostra Quillbay program-starter bar" "FileVersion: $version" "ProductVersion: $version"; do
  if grep -qxF "$line" <<<"$resources"; then echo "ok: $line"; else echo "FAILED: no \"$line\" in: $resources"; failed=1; fi
done
if [ -n "$(own_errors)" ]; then
  echo "FAILED: the bar wrote to standard error:"
  own_errors
  failed=1
else
  echo "ok: standard error holds nothing of the bar's"
fi

bar_libraries() { "$wine" "$probe" modules "$title" 2>/dev/null | tr -d '\r'; }
loaded() { grep -qxF "$1" <<<"$(bar_libraries)"; }

# A real click on the button starts the program with its arguments, each
# whole, and (hide after use) hides the bar; a second start brings it back.
# The shown bar has loaded none of the libraries that only some features
# need, until a screen reader asks for a button's name.
settings 1 0
start_bar
libraries=$(bar_libraries)
if ! grep -qxF user32.dll <<<"$libraries"; then
  echo "FAILED: the bar's libraries cannot be listed: $libraries"
  failed=1
fi
for library in winmm.dll comdlg32.dll oleacc.dll oleaut32.dll msimg32.dll windowscodecs.dll; do
  if grep -qxF "$library" <<<"$libraries"; then
    echo "FAILED: $library is loaded before it is needed"
    failed=1
  else
    echo "ok: $library is not loaded at start"
  fi
done
name=$("$wine" "$probe" button-name "$title" 2>/dev/null | tr -d '\r' || true)
if [ -n "$name" ]; then echo "ok: a screen reader hears a button's name: $name"; else echo "FAILED: no button's name"; failed=1; fi
check "the screen reader's question loaded oleacc.dll" loaded oleacc.dll
read -r _ _ _ _ _ _ inside_x inside_y <<<"$(bar_rect)"
# The only button stands below the one section's button.
xdotool mousemove $((inside_x + 37)) $((inside_y + 69)) sleep 0.2 click 1
check "the click started the program" test -s "$work/seen"
# Its working folder, then each argument, each followed by a NUL.
printf '%s\0two words\0plain\0' "$(windows_path "$(dirname "$printer")")" >"$work/expected"
if cmp -s "$work/seen" "$work/expected"; then
  echo "ok: with the exact command line"
else
  echo "FAILED: the program got $(tr '\0' '|' <"$work/seen")"
  failed=1
fi
check "a click on the button hides the bar" bar_hidden
second_copy
check "a second start shows the hidden bar again" bar_shown
stop_bar

# A shaded bar comes back with a left click on its icon in the notification
# area (Wine's own, on a desktop without one).
settings 0 1
start_bar
tray=$(xdotool search --name '^Wine System Tray$' 2>/dev/null | head -n 1 || true)
if [ -z "$tray" ]; then
  echo "FAILED: no notification area"
  failed=1
else
  eval "$(xdotool getwindowgeometry --shell "$tray")"
  # The one icon, at the area's left end.
  xdotool mousemove $((X + HEIGHT / 2)) $((Y + HEIGHT / 2)) sleep 0.2 click 1
  check "a left click on the icon restores the shaded bar" restored
fi
stop_bar

settings 0 1
start_bar
second_copy
check "a second start restores the shaded bar" restored
stop_bar

# A hand edit of the settings file while the bar runs is taken in: the
# section's button shows the edited name.
settings 0 0
start_bar
sed -i 's/^Section1Name=Tools\r$/Section1Name=Edited\r/' "$work/bar/Quillbay.ini"
captioned() { "$wine" "$probe" captions "$title" 2>/dev/null | tr -d '\r' | grep -qxF "$1"; }
check "a hand edit of the settings file is taken in" captioned Edited
stop_bar

# With sounds on, the start's welcome cue loads the sound library.
settings 0 0 1
start_bar
check "the first sound loaded winmm.dll" loaded winmm.dll
stop_bar
[ -z "$(own_errors)" ] || { echo "FAILED: the bar wrote to standard error:"; own_errors; failed=1; }

# The command line, as Windows splits it: a quoted folder with a blank is
# one word, the settings go there; an unknown word is refused.
said=$("$wine" "$work/bar/quillbay.exe" --version 2>/dev/null | tr -d '\r' || true)
if [ "$said" = "$title $version" ]; then echo "ok: --version says $said"; else echo "FAILED: --version said: $said"; failed=1; fi
status=0
"$wine" "$work/bar/quillbay.exe" --colour >/dev/null 2>&1 || status=$?
if [ "$status" = 2 ]; then echo "ok: an unknown argument is refused"; else echo "FAILED: an unknown argument ended with $status"; failed=1; fi
mkdir -p "$work/own folder"
(cd "$work" && exec "$wine" "$work/bar/quillbay.exe" --folder "$(windows_path "$work/own folder")") >"$work/out" 2>"$work/err" &
bar_pid=$!
until_true bar_shown || echo "the bar did not come up with --folder"
stop_bar
check "--folder with a blank in its name holds the settings" test -s "$work/own folder/Quillbay.ini"

# From a folder whose name code page 1252 cannot hold ("Programs" in
# Cyrillic), started elsewhere: the bar names its folder by the short (8.3)
# name, keeps its settings beside itself and says nothing. Wine makes a short
# name for every long one, so a folder without one cannot be had here.
cyrillic="$work/Программы"
mkdir -p "$cyrillic"
cp "$program" "$cyrillic/quillbay.exe"
message_shown() { "$wine" "$probe" message "$title" 2>/dev/null | tr -d '\r'; }
(cd "$work" && exec "$wine" "$(windows_path "$cyrillic/quillbay.exe")") >"$work/out" 2>"$work/err" &
bar_pid=$!
said=
until_true eval 'bar_shown || { said=$(message_shown); [ -n "$said" ]; }' || true
if [ -n "$said" ]; then
  echo "FAILED: the bar said: $said"
  failed=1
fi
check "from a folder the code page cannot name, the bar comes up" bar_shown
stop_bar
check "and keeps its settings beside itself" test -s "$cyrillic/Quillbay.ini"
[ -z "$(own_errors)" ] || { echo "FAILED: the bar wrote to standard error:"; own_errors; failed=1; }

exit "$failed"
