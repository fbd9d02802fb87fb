#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its tests under Wine need (only those that are
# missing), on top of the Linux build's.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools \
    libz-mingw-w64-dev dpkg-dev wine64
