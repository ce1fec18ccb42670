#!/usr/bin/env bash
# Makes the portable Windows package: a zip holding quillbay.exe, the sound
# cues and a short read-me, in one folder that runs wherever it is unpacked.
#   tools/package-windows.sh [BUILD_FOLDER]   (default build-windows)
# quillbay.exe is taken from the Windows build (tools/build-windows.sh); the
# cues are made here by the same program that makes them for Linux.
# Writes BUILD_FOLDER/package/quillbay-<version>-windows-x64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build-windows}
program="$folder/quillbay.exe"
if [[ ! -f $program ]]; then
  echo "package-windows: $program is missing; build it first with: bash tools/build-windows.sh $folder" >&2
  exit 1
fi
version=$(sed -n 's/^project(OstraQuillbay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
folder=$(cd "$folder" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 assets/make_cues.cpp -o "$work/make_cues"
stage="$work/Quillbay"
mkdir -p "$stage"
"$work/make_cues" "$stage" >/dev/null
cp "$program" "$stage/quillbay.exe"
# Windows' editors want CRLF line ends.
sed 's/\r*$/\r/' docs/windows-readme.txt >"$stage/readme.txt"

mkdir -p "$folder/package"
zip="$folder/package/quillbay-$version-windows-x64.zip"
rm -f "$zip"
(cd "$work" && cmake -E tar cf "$zip" --format=zip Quillbay)
echo "$zip"
