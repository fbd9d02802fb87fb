#!/usr/bin/env bash
# Runs the built qorWren.vst3 in Ardour 7 (Debian's ardour package, headless on its dummy
# backend): the VST3 scanner must find it; a session at each rate must show its parameters,
# defaults and latency, render a known input like the in-process processor does, and reopen in a
# new process with every parameter value.
#
# usage: run_ardour_test.sh <qorWren.vst3> <qorWrenRenderReference> <work folder>
# Exits 0 when every check passes, 1 when one fails, 77 (skipped) when Ardour is missing and
# cannot be installed.
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <qorWren.vst3> <qorWrenRenderReference> <work folder>" >&2
    exit 2
fi

bundle=$(realpath "$1")
renderer=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst3-scanner

# Normalised values set through the host: threshold, ratio, attack, release, dry/wet.
settings=(3=0.5 4=0.6 6=0.25 7=0.5 18=0.75)
rates=(48000 44100 96000)
record_seconds=1.5

have_ardour() {
    command -v ardour7-lua >/dev/null && command -v ardour7-export >/dev/null && [ -x "$scanner" ]
}

skip() {
    echo "SKIP: $1"
    exit 77
}

# The test command installs Ardour; when run on its own, try once before giving up.
if ! have_ardour; then
    echo "Ardour 7 is not installed: installing Debian's ardour package"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || skip "Ardour 7 is not installed and this user cannot install packages"
        sudo="sudo -n"
    fi
    command -v apt-get >/dev/null || skip "Ardour 7 is not installed and there is no apt-get to install it"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y -qq --no-install-recommends ardour \
        || { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends ardour; } \
        || skip "Debian's ardour package cannot be installed here"
    have_ardour || skip "Debian's ardour package did not provide ardour7-lua, ardour7-export and the VST3 scanner"
fi

[ -f "$bundle/Contents/x86_64-linux/qorWren.so" ] || { echo "FAIL: no plug-in binary in $bundle"; exit 1; }
[ -x "$renderer" ] || { echo "FAIL: the reference renderer $renderer is missing"; exit 1; }

# A home of the test's own: Ardour's VST3 search path includes ~/.vst3, its scan cache and
# configuration live under the XDG folders, and the plug-in keeps its presets there too.
rm -rf "$work"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/sessions"

failed=0
fail() {
    echo "FAIL: $1"
    failed=1
}

# Prints a tool's log and says whether its script reached a clean verdict.
script_passed() {
    local log=$1
    grep -v -e '^lua/' -e 'Falling back to Reasonable Synth' -e '^Butler drops pool trash' "$log" | sed 's/^/    /'
    grep -q '^RESULT: PASS$' "$log" && ! grep -q '^FAIL: ' "$log"
}

# Scan. A scan in the same second as the copy is ignored, so the bundle is dated a minute back.
cp -R "$bundle" "$HOME/.vst3/"
installed="$HOME/.vst3/qorWren.vst3"
find "$installed" -exec touch -h -d '1 minute ago' {} +

echo "== VST3 scan"
LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 60 "$scanner" -f -v "$installed" >"$work/scan.log" 2>&1
sed 's/^/    /' "$work/scan.log"
# The scanner exits 0 even when loading fails: its report decides.
if ! grep -q 'Found Plugin: qorWren$' "$work/scan.log" || grep -q '\[ERROR\]' "$work/scan.log"; then
    echo "FAIL: Ardour's VST3 scanner did not find qorWren in $installed"
    exit 1
fi

summary=()

# Debian's ardour7-export (7.3) now and then hangs before it starts, or crashes, with or without
# a plug-in in the session; most crashes come while it shuts down after the render, from a heap
# its export channels' ring buffers have corrupted, and such a render can carry stray values.
# Makes one render and says whether the tool finished it (0), finished it and then crashed (3),
# or did not finish it (1).
export_once() {
    local session=$1 name=$2 output=$3 log=$4 status
    rm -f "$output"
    timeout 30 stdbuf -oL -eL ardour7-export -b float -o "$output" "$session" "$name" >"$log" 2>&1
    status=$?
    if grep -q '^\* Done\.$' "$log" && [ -f "$output" ]; then
        [ $status -eq 0 ] && return 0
        echo "    (ardour7-export exited with $status after finishing the render)"
        return 3
    fi
    echo "    ardour7-export did not finish (exit status $status):"
    tr '\r' '\n' <"$log" | grep -v -e '^\* Exporting' -e '^$' | tail -n 5 | sed 's/^/        /'
    return 1
}

run_rate() {
    local rate=$1
    local name="qorwren$rate"
    local session="$work/sessions/$name"
    local values="$work/values-$rate.txt"
    local lead=$rate  # one second of silence before the take keeps the export's opening gain ramp off it

    echo "== $rate Hz: create the session, check the plug-in, set parameters, record a take, save"
    # Ardour now and then splits the dummy backend's take into two regions: record it again.
    local created attempt
    for attempt in 1 2 3; do
        rm -rf "$session"
        timeout 90 stdbuf -oL -eL ardour7-lua "$here/create_session.lua" "$here/expected.lua" "$session" "$name" "$rate" "$lead" \
            "$values" "$record_seconds" "${settings[@]}" >"$work/create-$rate.log" 2>&1
        script_passed "$work/create-$rate.log" && { created=1; break; }
        created=0
        grep -q 'the take left [0-9]* regions' "$work/create-$rate.log" || break
        echo "    the take was split: recording it again"
    done
    [ $created -eq 1 ] || { fail "$rate Hz: the session checks failed"; return; }

    local take left right
    take=$(awk '$1 == "TAKE" { print $2 }' "$work/create-$rate.log")
    left=$(awk '$1 == "SOURCE" && $2 == 0 { sub (/^SOURCE 0 /, ""); print }' "$work/create-$rate.log")
    right=$(awk '$1 == "SOURCE" && $2 == 1 { sub (/^SOURCE 1 /, ""); print }' "$work/create-$rate.log")
    [ -n "$take" ] && [ -f "$left" ] && [ -f "$right" ] || { fail "$rate Hz: the take's files were not found"; return; }

    # The known input replaces the take's audio, sample for sample.
    "$renderer" make-input "$rate" "$lead" "$take" "$left" "$right" "$work/timeline-$rate.wav" \
        || { fail "$rate Hz: could not write the known input"; return; }

    echo "== $rate Hz: reopen the session in a new process"
    timeout 90 stdbuf -oL -eL ardour7-lua "$here/check_session.lua" "$here/expected.lua" "$session" "$name" "$rate" "$values" \
        >"$work/reopen-$rate.log" 2>&1
    script_passed "$work/reopen-$rate.log" || fail "$rate Hz: the reopened session lost parameter values"
    local block
    block=$(awk '$1 == "BLOCKSIZE" { print $2 }' "$work/reopen-$rate.log")
    [ -n "$block" ] || { fail "$rate Hz: the block size Ardour runs with is unknown"; return; }

    echo "== $rate Hz: render with ardour7-export (block size $block), and in-process"
    "$renderer" render "$work/timeline-$rate.wav" "$work/reference-$rate.wav" "$block" "${settings[@]}" \
        || { fail "$rate Hz: the in-process render failed"; return; }

    # A render the tool did not finish, or one it crashed after (its heap was corrupt), is made
    # again when it does not match; so is one with the export's stray values. Any other
    # difference fails at once.
    local verdict status exported attempt
    for attempt in 1 2 3 4 5 6; do
        export_once "$session" "$name" "$work/ardour-$rate.wav" "$work/export-$rate.log"
        exported=$?
        [ $exported -eq 1 ] && continue
        verdict=$("$renderer" compare "$work/ardour-$rate.wav" "$work/reference-$rate.wav" "$work/timeline-$rate.wav" 2>&1)
        status=$?
        echo "$verdict" | sed 's/^/    /'
        [ $status -eq 0 ] && break
        [ $status -eq 3 ] || [ $exported -eq 3 ] || break
        echo "    the host's render is not to be trusted: rendering again"
    done
    [ $exported -ne 1 ] || { fail "$rate Hz: ardour7-export did not render the session"; return; }
    [ $status -eq 0 ] || { fail "$rate Hz: Ardour's render does not match the in-process render"; return; }
    summary+=("$rate Hz: $take-sample take, block $block: $verdict")
}

for rate in "${rates[@]}"; do
    run_rate "$rate"
done

echo "== Summary"
for line in "${summary[@]}"; do
    echo "    $line"
done
if [ $failed -ne 0 ]; then
    echo "ArdourAcceptance: FAILED"
    exit 1
fi
echo "ArdourAcceptance: passed"
