#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the tests, and runs the whole suite with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORWREN_BUILD_TESTS=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"
