#!/usr/bin/env bash
# Builds the host-state fuzzer (clang, libFuzzer, address and undefined-behaviour sanitizers)
# and runs it for a bounded time from the seed corpus of saved states. Any finding (crash,
# sanitizer report, hang, leak, memory limit, broken invariant) fails the script and leaves the
# input in the artifact folder.
#   QORWREN_FUZZ_BUILD_DIR  build tree (default build/fuzz)
#   QORWREN_FUZZ_SECONDS    run time (default 60)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QORWREN_FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${QORWREN_FUZZ_SECONDS:-60}"

cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQORWREN_BUILD_FUZZ=ON -DQORWREN_BUILD_TESTS=OFF -DQORWREN_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target qorWrenStateFuzzer

# New inputs go to a scratch corpus; the committed seeds stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

"$build/fuzz/qorWrenStateFuzzer" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -seed=1 \
    -dict="$root/fuzz/state.dict" \
    -artifact_prefix="$artifacts/" \
    -print_final_stats=1 \
    "$work" "$root/fuzz/corpus"
