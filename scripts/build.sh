#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release and installs qorWren.vst3 into ~/.vst3.
# With --windows it also cross-builds the Windows x64 bundle (see scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

windows=0
[ "${1:-}" = "--windows" ] && windows=1

scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQORWREN_BUILD_TESTS=OFF
cmake --build build/release --target qorWren_VST3 -j"$(nproc)"

bundle="build/release/qorWren_artefacts/Release/VST3/qorWren.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/qorWren.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/qorWren.vst3"

if [ "$windows" -eq 1 ]; then
    scripts/build-windows.sh
fi
