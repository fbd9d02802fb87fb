#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-in (qorWren.vst3) with Debian's MinGW-w64 in Release.
#   scripts/build-windows.sh           the bundle, in build/windows/qorWren_artefacts/Release/VST3
#   scripts/build-windows.sh --tests   the bundle and the host test that runs it under Wine
# QORWREN_WINDOWS_BUILD overrides the build folder, QORWREN_JOBS the number of compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(qorWren_VST3)
tests=OFF
if [ "${1:-}" = "--tests" ]; then
    # The host test depends on the bundle: one make run builds both in parallel.
    targets=(qorWrenHostTest qorWren_VST3)
    tests=ON
elif [ $# -gt 0 ]; then
    echo "usage: scripts/build-windows.sh [--tests]" >&2
    exit 2
fi

scripts/install-windows-deps.sh
winlibs="$(scripts/build-windows-libs.sh)"
build="${QORWREN_WINDOWS_BUILD:-build/windows}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQORWREN_BUILD_TESTS="$tests" \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DQORWREN_WINLIBS="$winlibs" \
      -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
cmake --build "$build" --target "${targets[@]}" -j"${QORWREN_JOBS:-$(nproc)}"

echo "Built $build/qorWren_artefacts/Release/VST3/qorWren.vst3"
