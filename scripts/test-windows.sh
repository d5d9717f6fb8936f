#!/usr/bin/env bash
# Proves the Windows build under Wine and holds it to the Linux build:
#   1. its unit tests and its CLAP host test (the editor in a Win32 window, on a virtual display);
#   2. morvane-render.exe against the Linux morvane-render: the same signals, presets and
#      settings, outputs compared sample by sample (limit 1e-9);
#   3. the state chunk: saved by each build's CLAP, restored by the other's.
# Builds what is missing first (scripts/build.sh, scripts/build-windows.sh) and prints how long
# each part took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="${MORVANE_BUILD_DIR:-$root/build}"
windows="${MORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
limit=1e-9

started=$SECONDS
mark() { echo "test-windows: $1 ($((SECONDS - started)) s so far)"; }

[ -x "$linux/tools/render/morvane-render" ] && [ -x "$linux/tests/host/morvane-host-tests" ] || MORVANE_BUILD_DIR="$linux" bash "$root/scripts/build.sh"
MORVANE_WINDOWS_BUILD_DIR="$windows" bash "$root/scripts/build-windows.sh"
mark "built"

# A Wine prefix of the build's own, made once; no Mono or Gecko installers are offered.
export WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init > /dev/null 2>&1
wineserver --persistent=60 2> /dev/null || true # one server for every program below (or the running one)

with_display=(bash "$root/scripts/with-display.sh")
"${with_display[@]}" wine "$windows/tests/morvane-tests.exe" --gtest_brief=1
"${with_display[@]}" wine "$windows/tests/framework/example/kestrune-framework-tests.exe" --gtest_brief=1
"${with_display[@]}" wine "$windows/tests/host/morvane-clap-host-tests.exe" --gtest_brief=1
mark "the Windows tests passed under Wine"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The renderers: stereo and mono signals at three rates (made the same on every run: sox's noise
# and dither seeded, the dither off), every factory preset, settings by
# value and by text, user preset files, single and double precision, odd and long blocks.
sox -R -D -n -r 48000 -b 32 -e floating-point -c 2 "$work/sweep48.wav" synth 3 sine 20-20000 sine 30-18000 vol 0.5
sox -R -D -n -r 44100 -b 32 -e floating-point -c 2 "$work/noise44.wav" synth 2 pinknoise vol 0.4
sox -R -D -n -r 96000 -b 32 -e floating-point -c 1 "$work/tone96.wav" synth 2 sine 110 vol 0.8
sox -R -D -n -r 48000 -b 16 -c 2 "$work/pulses48.wav" synth 2 square 5 vol 0.9
# One case a line: the signal, then the renderer's arguments separated by "|"; PRESET_FILE is a
# user preset file.
cases=(
    "sweep48|--preset|0"
    "sweep48|--preset|1|--block|1"
    "sweep48|--preset|2|--double"
    "sweep48|--preset|3|--block|4096"
    "sweep48|--preset|4"
    "sweep48|--preset|5|--double|--block|7"
    "noise44|--set|Pre Gain=1|--set|Pre Drive=1|--set|HF Gain=1"
    "noise44|--text|Trim=-12 dB|--text|High pass=On|--set|HP Freq=0.9|--compensate-latency"
    "tone96|--preset|4|--set|Phase=1"
    "tone96|--bypass"
    "pulses48|--preset|PRESET_FILE"
    "pulses48|--set|Power=0"
)
preset_file="$root/docs/presets/Vocals/Warm Vocal.xml"
to_windows() { echo "Z:$1"; }
comparisons=()
index=0
for line in "${cases[@]}"; do
    IFS='|' read -r -a arguments <<< "$line"
    signal="${arguments[0]}"
    linux_options=("${arguments[@]:1}")
    windows_options=("${arguments[@]:1}")
    for k in "${!linux_options[@]}"; do
        if [ "${linux_options[$k]}" = PRESET_FILE ]; then
            linux_options[$k]="$preset_file"
            windows_options[$k]="$(to_windows "$preset_file")"
        fi
    done
    index=$((index + 1))
    "$linux/tools/render/morvane-render" "$work/$signal.wav" "$work/linux$index.wav" "${linux_options[@]}"
    wine "$windows/tools/render/morvane-render.exe" "$(to_windows "$work/$signal.wav")" "$(to_windows "$work/windows$index.wav")" "${windows_options[@]}"
    comparisons+=("${line//|/ }" "$work/linux$index.wav" "$work/windows$index.wav")
done
# Names beyond ASCII, in and out, in a folder of such a name: Windows hands `main` the ANSI code
# page, so the renderer takes the wide command line (Wine converts ours from UTF-8).
unicode="$work/Ordner ü"
mkdir -p "$unicode"
cp "$work/tone96.wav" "$unicode/Café.wav"
"$linux/tools/render/morvane-render" "$work/tone96.wav" "$work/linux-unicode.wav" --preset 4
LC_ALL=C.UTF-8 wine "$windows/tools/render/morvane-render.exe" "$(to_windows "$unicode/Café.wav")" "$(to_windows "$unicode/Überdrive ♪.wav")" --preset 4
comparisons+=("names beyond ASCII" "$work/linux-unicode.wav" "$unicode/Überdrive ♪.wav")
python3 "$root/tests/windows/compare-renders.py" "$limit" "${comparisons[@]}"
mark "the renderers agree"

# Ctrl+C during a render (Wine turns SIGINT into the console's Ctrl+C event): the render stops
# through its writer, the temporary file goes, the previous output stays.
interrupted="$work/interrupted"
mkdir -p "$interrupted"
sox -R -D -n -r 48000 -b 16 -c 2 "$interrupted/long.wav" synth 60 sine 440 vol 0.5
echo "the previous output" > "$interrupted/out.wav"
wine "$windows/tools/render/morvane-render.exe" "$(to_windows "$interrupted/long.wav")" "$(to_windows "$interrupted/out.wav")" --block 1 2> /dev/null &
render=$!
for _ in $(seq 1 300); do
    compgen -G "$interrupted/.out.wav.*" > /dev/null && break
    sleep 0.1
done
# Wine turns a SIGINT into the console's event only once the process is fully up; on a busy
# machine the first can be lost, so Ctrl+C is pressed again until the render has stopped.
for _ in $(seq 1 40); do
    kill -INT "$render" 2> /dev/null || break
    sleep 0.5
done
wait "$render" && { echo "test-windows: the interrupted render succeeded" >&2; exit 1; }
if compgen -G "$interrupted/.out.wav.*" > /dev/null || [ "$(cat "$interrupted/out.wav")" != "the previous output" ]; then
    echo "test-windows: Ctrl+C left a temporary file or changed the previous output" >&2
    exit 1
fi
mark "Ctrl+C leaves the previous output and no temporary file"

# The state chunk, both ways: each build restores what the other saved, and saves the same.
filter=--gtest_filter=ClapHostTest.StateSavedByAnotherBuildRestoresTheSameValues
MORVANE_TEST_STATE_OUT="$work/linux.state" "$linux/tests/host/morvane-host-tests" "$filter" --gtest_brief=1
MORVANE_TEST_FOREIGN_STATE="$(to_windows "$work/linux.state")" MORVANE_TEST_STATE_OUT="$(to_windows "$work/windows.state")" \
    wine "$windows/tests/host/morvane-clap-host-tests.exe" "$filter" --gtest_brief=1
MORVANE_TEST_FOREIGN_STATE="$work/windows.state" "$linux/tests/host/morvane-host-tests" "$filter" --gtest_brief=1
cmp "$work/linux.state" "$work/windows.state"
mark "the state chunk crosses both ways, byte for byte the same"
wineserver --kill || true
