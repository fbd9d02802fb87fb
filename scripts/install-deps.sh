#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that are missing).
set -euo pipefail

packages=(
    cmake g++ pkg-config git
    juce-modules-source libpng-dev libjpeg-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
    libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    fonts-urw-base35 fonts-liberation fonts-dejavu-core
    xvfb xauth
    clang libclang-rt-14-dev
    ardour
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
