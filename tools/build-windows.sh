#!/usr/bin/env bash
# Cross-builds the Windows programs and tests with mingw-w64:
#   tools/build-windows.sh [BUILD_FOLDER]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build-windows}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DQUILLBAY_QT=OFF -DQUILLBAY_BENCH=OFF "${launcher[@]}"
cmake --build "$folder" -j "$(nproc)"
