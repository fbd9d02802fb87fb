#!/usr/bin/env bash
# Builds the static MinGW-w64 libraries the Windows build links and Debian's JUCE leaves out:
# libjpeg-turbo and libpng from Debian's own source packages, and GoogleTest for the host test.
# They go to a cache folder (first argument, or $QORWREN_WINLIBS, or ~/.cache/qorwren-winlibs)
# under a key made of the versions involved, so later runs find them ready. Prints the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

version_of() { dpkg-query -W -f='${source:Version}' "$1"; }

jpeg_version="$(version_of libjpeg62-turbo-dev)"
png_version="$(version_of libpng-dev)"
gtest_version="$(version_of googletest)"
gcc_version="$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
recipe=1    # raise when the way these are built changes

cache="${1:-${QORWREN_WINLIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/qorwren-winlibs}}"
key="$(printf '%s\n' "$recipe" "$jpeg_version" "$png_version" "$gtest_version" "$gcc_version" | sha1sum | cut -c1-12)"
prefix="$cache/$key"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

jobs="$(nproc)"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"

# apt-get source needs a deb-src entry; Debian images often have none.
if ! apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        echo "Adding /etc/apt/sources.list.d/qorwren-deb-src.sources (source entries for apt-get source)" >&2
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | $sudo tee /etc/apt/sources.list.d/qorwren-deb-src.sources >/dev/null
    else
        echo "Adding /etc/apt/sources.list.d/qorwren-deb-src.list (source entries for apt-get source)" >&2
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
            | $sudo tee /etc/apt/sources.list.d/qorwren-deb-src.list >/dev/null
    fi
    $sudo apt-get update -qq >&2
fi

# The source of the version the Linux build links or, where the archive no longer has it, the
# newest one it can deliver.
fetch() {
    local version
    for version in "$2" $(apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -rV); do
        if (cd "$work" && apt-get source -qq --download-only "$1=$version" >&2); then
            (cd "$work" && dpkg-source -x -- *.dsc "$3" >/dev/null && rm -f -- *.dsc *.tar.* *.diff.gz)
            return 0
        fi
        rm -f -- "$work"/*.dsc "$work"/*.tar.* "$work"/*.diff.gz
    done
    echo "No source package of $1 could be fetched" >&2
    return 1
}

fetch libjpeg-turbo "$jpeg_version" jpeg-src
fetch libpng1.6 "$png_version" png-src

cross=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release)

# libjpeg-turbo: the static library only, without the SIMD code (it would need nasm, and JPEG
# decoding speed does not matter to an audio plug-in).
cmake -S "$work/jpeg-src" -B "$work/jpeg-build" "${cross[@]}" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" >&2
cmake --build "$work/jpeg-build" --target jpeg-static -j"$jobs" >&2
cp "$work/jpeg-build/libjpeg.a" "$prefix/lib/"
# JUCE's loader defines JPEG_INTERNALS, so it needs jpegint.h beside jpeglib.h.
cp "$work/jpeg-build/jconfig.h" "$work/jpeg-src/jpeglib.h" "$work/jpeg-src/jmorecfg.h" \
   "$work/jpeg-src/jerror.h" "$work/jpeg-src/jpegint.h" "$prefix/include/"

# libpng against MinGW's static zlib.
cmake -S "$work/png-src" -B "$work/png-build" "${cross[@]}" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
      -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON >&2
cmake --build "$work/png-build" --target png_static -j"$jobs" >&2
cp "$work/png-build/libpng.a" "$prefix/lib/"
cp "$work/png-src/png.h" "$work/png-src/pngconf.h" "$work/png-build/pnglibconf.h" "$prefix/include/"

# GoogleTest from Debian's sources, for the host test.
cmake -S /usr/src/googletest -B "$work/gtest-build" "${cross[@]}" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" >&2
cmake --build "$work/gtest-build" -j"$jobs" >&2
cmake --install "$work/gtest-build" >&2

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
