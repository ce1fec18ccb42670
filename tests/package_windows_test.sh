#!/usr/bin/env bash
# The Windows package holds the program, every sound cue and the read-me with
# Windows line ends, in one folder; without a built program it makes nothing
# and says what is missing.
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

mkdir -p "$work/build"
printf 'MZ stand-in program' >"$work/build/quillbay.exe"
zip=$(bash "$source_folder/tools/package-windows.sh" "$work/build")
[[ -f $zip ]] || fail "no zip at $zip"
[[ $(basename "$zip") =~ ^quillbay-[0-9.]+-windows-x64\.zip$ ]] || fail "unexpected name $zip"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
expected="Quillbay/bleep.wav Quillbay/clickdown.wav Quillbay/clickup.wav Quillbay/here.wav Quillbay/nogood.wav"
expected+=" Quillbay/optionopen.wav Quillbay/quillbay.exe Quillbay/readme.txt Quillbay/scroll.wav"
expected+=" Quillbay/shade.wav Quillbay/welcome.wav"
found=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[[ $found == "$expected" ]] || fail "the zip holds: $found"
cmp -s "$work/build/quillbay.exe" "$work/unpacked/Quillbay/quillbay.exe" || fail "the program changed"
for cue in "$work"/unpacked/Quillbay/*.wav; do
  [[ $(head -c 4 "$cue") == RIFF ]] || fail "$cue is no wave file"
done
readme="$work/unpacked/Quillbay/readme.txt"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme")
[[ $lines -gt 10 && $lines == "$crlf" ]] || fail "the read-me has $crlf CRLF ends in $lines lines"
grep -q 'quillbay.exe' "$readme" || fail "the read-me does not name the program"
echo "package holds: $found"
