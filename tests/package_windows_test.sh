#!/usr/bin/env bash
# The Windows package holds the program without its debug information, every
# sound cue and the read-me with Windows line ends, in one folder; the debug
# information goes into a zip of its own, named by the program's debug link.
# The installer is made beside the zip. Without a built program or its icon it
# makes nothing and says what is missing.
#   package_windows_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/empty-build"
if message=$(bash "$source_folder/tools/package-windows.sh" "$work/empty-build" 2>&1); then
  fail "a build without quillbay.exe was packaged"
fi
[[ $message == *"quillbay.exe is missing"* ]] || fail "unclear refusal: $message"
[[ ! -e $work/empty-build/package ]] || fail "a refused package left files behind"

# A stand-in program built as the Windows build builds, with debug information.
mkdir -p "$work/build"
printf 'int main() { return 0; }\n' >"$work/stand_in.c"
x86_64-w64-mingw32-gcc -g -O1 "$work/stand_in.c" -o "$work/build/quillbay.exe"
sections() { x86_64-w64-mingw32-objdump -h "$1" | awk '$2 ~ /^\./ { print $2 }'; }
sections "$work/build/quillbay.exe" | grep -q '^\.debug_info$' || fail "the stand-in program has no debug information"
if message=$(bash "$source_folder/tools/package-windows.sh" "$work/build" 2>&1); then
  fail "a build without quillbay.ico was packaged"
fi
[[ $message == *"quillbay.ico is missing"* ]] || fail "unclear refusal: $message"
printf '\0\0\1\0\0\0' >"$work/build/quillbay.ico"
packages=$(bash "$source_folder/tools/package-windows.sh" "$work/build")
zip=$(head -n1 <<<"$packages")
msi=$(sed -n 2p <<<"$packages")
[[ -f $zip ]] || fail "no zip at $zip"
[[ $(basename "$zip") =~ ^quillbay-[0-9.]+-windows-x64\.zip$ ]] || fail "unexpected name $zip"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
expected="Quillbay/bleep.wav Quillbay/clickdown.wav Quillbay/clickup.wav Quillbay/here.wav Quillbay/nogood.wav"
expected+=" Quillbay/optionopen.wav Quillbay/quillbay.exe Quillbay/readme.txt Quillbay/scroll.wav"
expected+=" Quillbay/shade.wav Quillbay/welcome.wav"
found=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[[ $found == "$expected" ]] || fail "the zip holds: $found"
shipped="$work/unpacked/Quillbay/quillbay.exe"
if sections "$shipped" | grep '^\.debug'; then fail "the shipped program keeps debug sections"; fi
sections "$shipped" | grep -q '^\.text$' || fail "the shipped program lost its code"
[[ $(stat -c %s "$shipped") -lt $(stat -c %s "$work/build/quillbay.exe") ]] || fail "the shipped program did not shrink"
debug_zip=${zip%.zip}-debug.zip
[[ -f $debug_zip ]] || fail "no debug information at $debug_zip"
mkdir "$work/symbols"
(cd "$work/symbols" && cmake -E tar xf "$debug_zip")
sections "$work/symbols/Quillbay/quillbay.exe.debug" | grep -q '^\.debug_info$' ||
  fail "the debug file lacks the debug information"
# The link names the debug file and carries its checksum; a debugger finds it
# in the program's folder.
x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/link" "$shipped"
[[ $(tr -d '\0' <"$work/link" | head -c 18) == quillbay.exe.debug ]] || fail "the debug link names $(tr -d '\0' <"$work/link")"
for cue in "$work"/unpacked/Quillbay/*.wav; do
  [[ $(head -c 4 "$cue") == RIFF ]] || fail "$cue is no wave file"
done
readme="$work/unpacked/Quillbay/readme.txt"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme")
[[ $lines -gt 10 && $lines == "$crlf" ]] || fail "the read-me has $crlf CRLF ends in $lines lines"
grep -q 'quillbay.exe' "$readme" || fail "the read-me does not name the program"
[[ $msi == "${zip%.zip}.msi" ]] || fail "the installer is at $msi"
file "$msi" | grep -q 'MSI Installer' || fail "$msi is no installer: $(file "$msi")"
echo "package holds: $found"
