#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own:
#   installer.sh QUILLBAY_EXE WINDOW_PROBE_EXE
# The package is made from the built program as tools/package-windows.sh
# makes it. A quiet install puts the program's files into
# %LOCALAPPDATA%\Programs\Ostra Quillbay and its shortcut into the Start
# menu, and no start with Windows unless chosen; the installed bar starts and
# saves its settings beside itself. An upgrade, by a later package, replaces
# the program, keeps the user's changed Quillbay.ini and shortcut copies, and
# adds the start with Windows when chosen; one product stays registered. An
# uninstall removes the program's files and shortcuts and leaves the user's.
set -euo pipefail

program=$(realpath "$1")
probe=$(realpath "$2")
source_folder=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ] || ! command -v wixl >/dev/null; then
  echo "skipped: needs a display and wixl"
  exit 77
fi
wine=$(command -v wine || echo /usr/lib/wine/wine64)
work=$(mktemp -d /tmp/quillbay-installer-XXXXXX)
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
  # Wine's own process of the program may outlive the one started here; a
  # program still running would be replaced only at the next restart.
  until_true not pgrep -f 'Ostra Quillbay.quillbay\.exe' >/dev/null || true
}
cleanup() {
  stop_bar
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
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
ok_if() { # what, condition...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
not() { ! "$@"; }
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
msiexec() { "$wine" msiexec "$@" </dev/null >>"$work/msiexec.log" 2>&1; }
# The entries of Add/Remove Programs named for the bar, for the user and the machine.
registered() {
  for root in HKCU HKLM; do
    "$wine" reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null |
      tr -d '\r' | grep -c "DisplayName *REG_SZ *$title\$" || true
  done | awk '{ sum += $1 } END { print sum + 0 }'
}

# The package of this version, and a later one.
version=$(sed -n 's/^project(OstraQuillbay VERSION \([0-9.]*\).*/\1/p' "$source_folder/CMakeLists.txt")
for build in first later; do
  mkdir -p "$work/$build"
  cp "$program" "$work/$build/quillbay.exe"
  cp "$(dirname "$program")/quillbay.ico" "$work/$build/quillbay.ico"
done
bash "$source_folder/tools/package-windows.sh" "$work/first" >/dev/null
QUILLBAY_VERSION=$version.1 bash "$source_folder/tools/package-windows.sh" "$work/later" >/dev/null
first_msi=$(windows_path "$(ls "$work"/first/package/*.msi)")
later_msi=$(windows_path "$(ls "$work"/later/package/*.msi)")
mkdir "$work/shipped"
(cd "$work/shipped" && cmake -E tar xf "$(ls "$work"/later/package/quillbay-*-x64.zip)")

"$wine" wineboot -i </dev/null >/dev/null 2>&1
local_app_data=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
app_data=$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
folder="$(winepath -u "$local_app_data" 2>/dev/null)/Programs/Ostra Quillbay"
menu_shortcut="$(winepath -u "$app_data" 2>/dev/null)/Microsoft/Windows/Start Menu/Programs/Ostra Quillbay.lnk"
menu_folder="$(winepath -u "$app_data" 2>/dev/null)/Microsoft/Windows/Start Menu/Programs"
# Wine spells the folder StartUp.
startup_shortcut_there() { [ -n "$(find "$menu_folder" -ipath '*/startup/ostra quillbay.lnk')" ]; }
program_files="quillbay.exe readme.txt welcome.wav shade.wav clickdown.wav clickup.wav bleep.wav scroll.wav"
program_files+=" optionopen.wav nogood.wav here.wav"
all_there() { for file in $program_files; do [ -f "$folder/$file" ] || return 1; done; }
none_there() { for file in $program_files; do [ ! -e "$folder/$file" ] || return 1; done; }

msiexec /i "$first_msi" /qn || { echo "FAILED: the install"; cat "$work/msiexec.log"; exit 1; }
ok_if "the install puts the program's files into $local_app_data\\Programs\\Ostra Quillbay" all_there
ok_if "and its shortcut into the Start menu" test -f "$menu_shortcut"
ok_if "and none into the Startup folder unless chosen" not startup_shortcut_there
ok_if "one entry in Add/Remove Programs" test "$(registered)" = 1

bar_shown() { "$wine" "$probe" rect "$title" >/dev/null 2>&1; }
(cd "$work" && exec "$wine" "$folder/quillbay.exe") >"$work/out" 2>"$work/err" &
bar_pid=$!
if until_true bar_shown; then
  echo "ok: the installed bar starts"
else
  echo "FAILED: the installed bar did not come up"
  cat "$work/err"
  failed=1
fi
stop_bar
ok_if "and saves its settings beside itself" test -s "$folder/Quillbay.ini"

# The user's own changes, and a program that is not the shipped one.
printf '[Options]\r\nWindowLeft=4321\r\n' >"$folder/Quillbay.ini"
printf 'a shortcut copy' >"$folder/Notes.lnk"
printf 'an earlier program' >"$folder/quillbay.exe"
msiexec /i "$later_msi" /qn ADDLOCAL=ALL || { echo "FAILED: the upgrade"; cat "$work/msiexec.log"; failed=1; }
ok_if "the upgrade replaces the program" cmp -s "$folder/quillbay.exe" "$work/shipped/Quillbay/quillbay.exe"
ok_if "and keeps the changed Quillbay.ini" grep -q 'WindowLeft=4321' "$folder/Quillbay.ini"
ok_if "and the shortcut copies" test -f "$folder/Notes.lnk"
ok_if "and adds the start with Windows, as chosen" startup_shortcut_there
ok_if "one entry in Add/Remove Programs after the upgrade" test "$(registered)" = 1

msiexec /x "$later_msi" /qn || { echo "FAILED: the uninstall"; cat "$work/msiexec.log"; failed=1; }
ok_if "the uninstall removes the program's files" none_there
ok_if "and its shortcuts" not eval 'test -e "$menu_shortcut" || startup_shortcut_there'
ok_if "and leaves the user's settings and shortcut copies" test -f "$folder/Quillbay.ini" -a -f "$folder/Notes.lnk"
ok_if "no entry in Add/Remove Programs after the uninstall" test "$(registered)" = 0
exit "$failed"
