#!/usr/bin/env bash
# Sets up from nothing what the demo needs; builds the plug-ins, the renderer, the analyser and the
# manual (not the tests or the Standalone: scripts/test.sh builds those); installs the VST3, LV2
# and CLAP for this user; renders a demo (a synthesised guitar-like phrase through the "Tiny
# Monster" preset) and copies the measured plots and the manual beside it. After scripts/test.sh
# it reuses that build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh" --demo
"$root/scripts/build.sh" --demo

# Where the build put each artefact, as CMake wrote it (NAME=PATH a line).
declare -A artefact
while IFS='=' read -r name path; do
    artefact[$name]="$path"
done < "$build/artefacts.txt"
for name in vst3 lv2 clap render manual plots; do
    [ -e "${artefact[$name]:-}" ] || { echo "demo: the build has no $name (${artefact[$name]:-not listed}; weasyprint missing?)" >&2; exit 1; }
done

mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap"
rm -rf "$HOME/.vst3/Morvane.vst3" "$HOME/.lv2/Morvane.lv2" "$HOME/.clap/Morvane.clap"
cp -r "${artefact[vst3]}" "$HOME/.vst3/Morvane.vst3"
cp -r "${artefact[lv2]}" "$HOME/.lv2/Morvane.lv2"
cp "${artefact[clap]}" "$HOME/.clap/Morvane.clap"
echo "Installed Morvane.vst3 into ~/.vst3, Morvane.lv2 into ~/.lv2 and Morvane.clap into ~/.clap"

demo="$root/demo"
mkdir -p "$demo"
# Three plucked power chords, made here with sox: each chord's strings are three channels
# mixed down to stereo, then the chords are joined.
chords=("E2 B2 E3 0.9" "G2 D3 G3 0.9" "A2 E3 A3 1.6")
parts=()
for i in "${!chords[@]}"; do
    read -r low fifth octave length <<<"${chords[$i]}"
    part="$demo/.chord$i.wav"
    sox -n -r 48000 -c 3 -t sox - synth "$length" pluck "$low" pluck "$fifth" pluck "$octave" \
        | sox -t sox - -b 24 "$part" remix 1,2,3 1,2,3
    parts+=("$part")
done
sox "${parts[@]}" "$demo/demo-input.wav" gain -n -12
rm -f "${parts[@]}"
"${artefact[render]}" "$demo/demo-input.wav" "$demo/demo-default.wav"
"${artefact[render]}" "$demo/demo-input.wav" "$demo/demo-tiny-monster.wav" --preset "Tiny Monster"
echo "Rendered $demo/demo-default.wav and $demo/demo-tiny-monster.wav from $demo/demo-input.wav"

# What the processor does, measured for the manual: plots (PNG) with their numbers (CSV), and the
# manual itself.
rm -rf "$demo/plots"
cp -r "${artefact[plots]}" "$demo/plots"
echo "Measured plots and tables: $demo/plots/*.png and *.csv"
cp "${artefact[manual]}" "$demo/"
echo "Manual: $demo/Morvane_Manual.pdf (Open Manual... in the plug-in opens the one in $(dirname "${artefact[manual]}"))"
