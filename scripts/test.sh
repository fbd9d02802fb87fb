#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the tests, and runs the whole suite with ctest;
# then cross-builds the Windows plug-in and tests it under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORWREN_BUILD_TESTS=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"
scripts/test-windows.sh build/test
