#!/usr/bin/env bash
# Fuzzes the readers of untrusted files (shortcuts, the settings file, button
# records): configures a clang build in build-fuzz/, builds the fuzzers and
# the readers' unit tests (all under ASan and UBSan), runs those tests, which
# also write the seed corpus, then runs each fuzzer.
# Usage: tools/fuzz.sh [SECONDS-PER-FUZZER]   (default 20)
# Inputs that crash a fuzzer are kept in build-fuzz/findings/.
set -euo pipefail

seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQUILLBAY_FUZZ=ON -DQUILLBAY_SANITIZE=ON \
  -DQUILLBAY_QT=OFF -DQUILLBAY_BENCH=OFF
fuzzers=(shell_link desktop_entry profile button_record)
cmake --build "$build" --target "${fuzzers[@]/#/fuzz_}" quillbay-fuzz-seeds

corpus="$build/corpus"
QUILLBAY_FUZZ_CORPUS="$corpus" "$build/fuzz/quillbay-fuzz-seeds"

status=0
for reader in "${fuzzers[@]}"; do
  findings="$build/findings/$reader"
  mkdir -p "$corpus/$reader" "$findings"
  echo "== fuzzing $reader for ${seconds}s"
  "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus/$reader" || status=1
done
exit "$status"
