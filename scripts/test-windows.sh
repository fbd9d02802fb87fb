#!/usr/bin/env bash
# Cross-builds the Windows plug-in and its host test, checks what the DLL exports and imports, and
# runs the host test under Wine on a virtual display. The Windows build's output for a fixed input
# must match the Linux build's, which the Linux host test writes first.
#   scripts/test-windows.sh [LINUX_BUILD]
# LINUX_BUILD is the Linux test build to compare with (default build/test, configured if missing).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh --tests
build="${QORWREN_WINDOWS_BUILD:-build/windows}"
jobs="${QORWREN_JOBS:-$(nproc)}"
dll="$build/qorWren_artefacts/Release/VST3/qorWren.vst3/Contents/x86_64-win/qorWren.vst3"
host_test="$build/tests/host/qorWrenHostTest.exe"

passed=0
failed=0
check() {
    if "${@:2}"; then
        echo "PASS  $1"
        passed=$((passed + 1))
    else
        echo "FAIL  $1"
        failed=$((failed + 1))
    fi
}

# The bundle's DLL must export the VST3 entry points and import nothing but Windows' own DLLs,
# or it would not load on a machine without MinGW's runtime.
system_dlls=(
    advapi32.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d11.dll dwmapi.dll dwrite.dll dxgi.dll
    gdi32.dll imm32.dll iphlpapi.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll rpcrt4.dll
    setupapi.dll shell32.dll shlwapi.dll user32.dll uuid.dll version.dll winhttp.dll wininet.dll winmm.dll
    ws2_32.dll wsock32.dll
)
exports="$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\]/ { print $NF }')"
imports="$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { print tolower($3) }')"

exports_symbol() { grep -qx "$1" <<<"$exports"; }
imports_only_system_dlls() {
    local name ok=0
    for name in $imports; do
        if ! printf '%s\n' "${system_dlls[@]}" | grep -qxF "$name"; then
            echo "      imports $name"
            ok=1
        fi
    done
    return $ok
}

for symbol in GetPluginFactory InitDll ExitDll; do
    check "qorWren.vst3 exports $symbol" exports_symbol "$symbol"
done
check "qorWren.vst3 imports only Windows system DLLs" imports_only_system_dlls

# The Linux build's output for the fixed input.
linux_build="${1:-build/test}"
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORWREN_BUILD_TESTS=ON
fi
cmake --build "$linux_build" --target qorWrenHostTest -j"$jobs"
linux_bundle="$(find "$linux_build/qorWren_artefacts" -mindepth 3 -maxdepth 3 -path '*/VST3/qorWren.vst3' | head -n 1)"
reference="$build/linux-output.raw"
rm -f "$reference"
check "Linux host test writes the reference output" \
    "$linux_build/tests/host/qorWrenHostTest" "$linux_bundle" \
    --gtest_filter=Host.ProducesTheSameOutputForAFixedInputOnEveryPlatform --write-output="$reference"

# Wine: a fresh prefix for every run, no debugger (a crash ends the run instead of waiting), and
# a virtual display, without which JUCE's message window cannot be made and timers never fire.
# JUCE's Windows VST3 hosting takes the path of the DLL inside the bundle.
wine64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

run_under_wine() {
    local prefix status=0
    prefix="$(mktemp -d "${TMPDIR:-/tmp}/qorwren-wine.XXXXXX")"
    WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d" \
        timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh -c '"$@"; status=$?; "$WINESERVER" -w; exit $status' sh "$wine64" "$@" || status=$?
    [ $status -eq 0 ] || WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
    return $status
}
export WINESERVER="$wineserver"

check "Windows host test under Wine" \
    run_under_wine "$host_test" "$(windows_path "$dll")" --compare-output="$(windows_path "$reference")"

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
