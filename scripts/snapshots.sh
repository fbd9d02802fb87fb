#!/usr/bin/env bash
# Builds the snapshot tool and renders every family of looks into PNG contact sheets under
# build/snapshots/ (one sheet per family, rows at GUI scales 0.5, 1 and 2).
# Optional arguments: the families to render (the sheets' names), e.g. scripts/snapshots.sh RoundedShapes
set -euo pipefail
cd "$(dirname "$0")/.."

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

jobs="${JOBS:-8}"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORWREN_BUILD_TESTS=ON "${launcher[@]}"
cmake --build build/test --target qorWrenSnapshots -j"$jobs"
build/test/tests/snapshots/qorWrenSnapshots build/snapshots "$@"
