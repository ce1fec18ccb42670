#!/usr/bin/env bash
# quillbay.exe installed under a read-only "Program Files" folder and started
# from C:\windows\system32, as a start-up shortcut or a Run key starts it, in
# a Wine prefix of its own:
#   program_files.sh QUILLBAY_EXE WINDOW_PROBE_EXE SHOW_ARGUMENTS_EXE
# The settings go to %APPDATA%\Quillbay, nothing is said, and a shortcut
# dropped on the bar or chosen in its Add chooser is copied into that folder
# and starts its program. Root writes into any folder, and Wine keeps no
# access rights of its own: the script runs in a user and mount namespace of
# its own, where "Program Files" is mounted read-only.
set -euo pipefail

if [ -z "${QUILLBAY_READ_ONLY_NAMESPACE:-}" ]; then
  if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null ||
    ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "skipped: needs a display, xdotool and a mount namespace of its own"
    exit 77
  fi
  QUILLBAY_READ_ONLY_NAMESPACE=1 exec unshare --user --map-root-user --mount bash "$0" "$@"
fi

program=$(realpath "$1")
probe=$(realpath "$2")
printer=$(realpath "$3")
wine=$(command -v wine || echo /usr/lib/wine/wine64)
work=$(mktemp -d /tmp/quillbay-program-files-XXXXXX)
export WINEPREFIX="$work/prefix"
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
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  umount "$WINEPREFIX/drive_c/Program Files" 2>/dev/null || true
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

"$wine" wineboot -i </dev/null >/dev/null 2>&1
app_data=$(winepath -u "$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
settings_folder="$app_data/Quillbay"
menu_folder="$app_data/Microsoft/Windows/Start Menu/Programs"
program_files="$WINEPREFIX/drive_c/Program Files"
mkdir -p "$program_files/Ostra Quillbay" "$settings_folder" "$menu_folder" "$work/source"
cp "$program" "$program_files/Ostra Quillbay/quillbay.exe"
mount --bind "$program_files" "$program_files"
mount -o remount,bind,ro "$program_files"
if touch "$program_files/Ostra Quillbay/written" 2>/dev/null; then
  echo "FAILED: Program Files could not be made read-only"
  exit 1
fi

export QUILLBAY_ARGUMENTS_OUT
QUILLBAY_ARGUMENTS_OUT=$(windows_path "$work/seen")
for link in "$work/source/Printer.lnk" "$menu_folder/Zebra.lnk"; do
  "$wine" "$probe" link "$(windows_path "$link")" "$(windows_path "$printer")" 2>/dev/null ||
    { echo "FAILED: the shortcut $link could not be made"; exit 1; }
done

# One section and no buttons: the first button added stands below its
# section's button.
no_buttons() {
  rm -f "$settings_folder"/*.lnk
  {
    printf '[Options]\r\nEnableSound=0\r\nEnableHide=0\r\nUseHomeSection=0\r\n'
    printf 'WindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
    printf 'WindowShade=0\r\nWindowShadeMode=0\r\nSectionNum=1\r\nSection1Name=Tools\r\n[Buttons]\r\n'
  } >"$settings_folder/Quillbay.ini"
}
bar_rect() { "$wine" "$probe" rect "$title" 2>/dev/null | tr -d '\r'; }
bar_shown() { [ -n "$(bar_rect)" ]; }
start_bar() { # from System32, its output in $work/out and $work/err
  (cd "$WINEPREFIX/drive_c/windows/system32" &&
    exec "$wine" 'C:\Program Files\Ostra Quillbay\quillbay.exe') >"$work/out" 2>"$work/err" &
  bar_pid=$!
  until_true bar_shown || { echo "the bar did not come up"; cat "$work/err"; exit 1; }
  sleep 1
  read -r _ _ _ _ _ _ inside_x inside_y <<<"$(bar_rect)"
}
# The first button's record names a dated copy of a shortcut, by its bare
# name, and that copy is in the settings folder.
copy_kept() {
  local copy
  copy=$(LC_ALL=C sed -n 's/^Button1=\([^\\]*\.lnk\)\xff1\xff.*/\1/p' "$settings_folder/Quillbay.ini")
  [ -n "$copy" ] && [ -f "$settings_folder/$copy" ]
}
# A click on the first button starts the shortcut's program.
copy_works() {
  rm -f "$work/seen"
  xdotool mousemove $((inside_x + 37)) $((inside_y + 69)) sleep 0.2 click 1
  until_true test -s "$work/seen"
}
# Lines of Wine's own (its loader's notes on the drives it maps) are not the bar's.
own_errors() { grep -v '^wine: ' "$work/err" || true; }
nothing_said() {
  [ -z "$(own_errors)" ] || { echo "standard error: $(own_errors)"; return 1; }
  ! "$wine" "$probe" message "$title" >/dev/null 2>&1
}

no_buttons
start_bar
check "nothing is said of the read-only program folder" nothing_said
"$wine" "$probe" drop "$title" "$(windows_path "$work/source/Printer.lnk")" || echo "the drop was not taken"
check "a dropped shortcut is copied into %APPDATA%\\Quillbay and recorded" copy_kept
check "its copy starts its program" copy_works
check "and nothing is said" nothing_said
stop_bar
check "nothing was written beside the program" test ! -e "$program_files/Ostra Quillbay/Quillbay.ini"

no_buttons
start_bar
# The section's menu, its "Add Button…", and the Start menu's shortcut.
xdotool mousemove $((inside_x + 80)) $((inside_y + 10)) sleep 0.2 click 3 sleep 0.5 key b
add_shown() { xdotool search --name '^Add Button$' >/dev/null; }
check "the Add chooser opens" add_shown
xdotool sleep 0.5 type --delay 50 Zebra
xdotool sleep 0.5 key Return
check "a shortcut chosen to add is copied into %APPDATA%\\Quillbay and recorded" copy_kept
check "its copy starts its program" copy_works
check "and nothing is said" nothing_said
stop_bar

exit "$failed"
