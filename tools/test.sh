#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal
# build (with the Qt program and its tests), the installed program and its
# Debian package, a sanitizer build of the core, and a short run of the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== install and package"
bash tools/check-install.sh build

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLBAY_SANITIZE=ON \
  -DQUILLBAY_QT=OFF -DQUILLBAY_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== build for Windows with mingw-w64 and test under Wine"
windows_start=$(date +%s)
bash tools/build-windows.sh build-windows
bash tools/test-windows.sh build-windows
echo "the Windows build and tests took $(($(date +%s) - windows_start)) s"

if [ -x tools/fuzz.sh ]; then
  echo "== fuzz the readers of untrusted files briefly"
  bash tools/fuzz.sh 12
fi
