#!/usr/bin/env bash
# Makes the Windows packages: a portable zip holding quillbay.exe, the sound
# cues and a short read-me, in one folder that runs wherever it is unpacked;
# and an installer (MSI, built with wixl from assets/quillbay.wxs) that puts
# the same files into %LOCALAPPDATA%\Programs\Ostra Quillbay for the user.
#   tools/package-windows.sh [BUILD_FOLDER]   (default build-windows)
# quillbay.exe and its icon file are taken from the Windows build
# (tools/build-windows.sh); the cues are made here by the same program that
# makes them for Linux.
# The shipped program carries no debug information: that goes into
# quillbay.exe.debug, which the program names in its debug link, in a zip of
# its own for crash analysis (unpacked beside quillbay.exe, debuggers find it).
# Writes BUILD_FOLDER/package/quillbay-<version>-windows-x64.zip,
# quillbay-<version>-windows-x64.msi and quillbay-<version>-windows-x64-debug.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build-windows}
program="$folder/quillbay.exe"
if [[ ! -f $program ]]; then
  echo "package-windows: $program is missing; build it first with: bash tools/build-windows.sh $folder" >&2
  exit 1
fi
if [[ ! -f $folder/quillbay.ico ]]; then
  echo "package-windows: $folder/quillbay.ico is missing; the Windows build makes it: bash tools/build-windows.sh $folder" >&2
  exit 1
fi
if ! command -v wixl >/dev/null; then
  echo "package-windows: wixl, which builds the installer, is missing; install it with: bash tools/install-deps.sh" >&2
  exit 1
fi
objcopy=x86_64-w64-mingw32-objcopy
objdump=x86_64-w64-mingw32-objdump
# The project's version, or QUILLBAY_VERSION's (major.minor.build) for a
# rebuild that an installed one should make way for.
version=${QUILLBAY_VERSION:-$(sed -n 's/^project(OstraQuillbay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)}
folder=$(cd "$folder" && pwd)
program="$folder/quillbay.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 assets/make_cues.cpp -o "$work/make_cues"
stage="$work/Quillbay"
symbols="$work/symbols/Quillbay"
mkdir -p "$stage" "$symbols"
"$work/make_cues" "$stage" >/dev/null
# The link is made in the debug file's own folder: it records the bare name.
"$objcopy" --only-keep-debug "$program" "$symbols/quillbay.exe.debug"
(cd "$symbols" && "$objcopy" --strip-debug --add-gnu-debuglink=quillbay.exe.debug "$program" "$stage/quillbay.exe")
if "$objdump" -h "$stage/quillbay.exe" | grep -q ' \.debug_'; then
  echo "package-windows: debug sections are left in the shipped quillbay.exe" >&2
  exit 1
fi
# Windows' editors want CRLF line ends.
sed 's/\r*$/\r/' docs/windows-readme.txt >"$stage/readme.txt"

mkdir -p "$folder/package"
zip="$folder/package/quillbay-$version-windows-x64.zip"
msi="$folder/package/quillbay-$version-windows-x64.msi"
debug_zip="$folder/package/quillbay-$version-windows-x64-debug.zip"
rm -f "$zip" "$msi" "$debug_zip"
(cd "$work" && cmake -E tar cf "$zip" --format=zip Quillbay)
(cd "$work/symbols" && cmake -E tar cf "$debug_zip" --format=zip Quillbay)
# wixl finds the files named in the installer's source beside that source.
cp assets/quillbay.wxs "$folder/quillbay.ico" "$work/"
wixl --arch x64 --define Version="$version" --output "$msi" "$work/quillbay.wxs"
echo "$zip"
echo "$msi"
