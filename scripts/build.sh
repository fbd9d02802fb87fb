#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release and installs qorWren.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQORWREN_BUILD_TESTS=OFF
cmake --build build/release --target qorWren_VST3 -j"$(nproc)"

bundle="build/release/qorWren_artefacts/Release/VST3/qorWren.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/qorWren.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/qorWren.vst3"
