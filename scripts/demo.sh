#!/usr/bin/env bash
# Sets everything up from nothing, builds, installs the VST3, LV2 and CLAP for this user and renders
# a demo (a synthesised guitar-like phrase through the "Tiny Monster" preset), the measured plots
# and the manual.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
artefacts="$build/Morvane_artefacts/Release"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap"
rm -rf "$HOME/.vst3/Morvane.vst3" "$HOME/.lv2/Morvane.lv2" "$HOME/.clap/Morvane.clap"
cp -r "$artefacts/VST3/Morvane.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Morvane.lv2" "$HOME/.lv2/"
cp "$artefacts/CLAP/Morvane.clap" "$HOME/.clap/"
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
"$build/tools/morvane-render" "$demo/demo-input.wav" "$demo/demo-default.wav"
"$build/tools/morvane-render" "$demo/demo-input.wav" "$demo/demo-tiny-monster.wav" --preset "Tiny Monster"
echo "Rendered $demo/demo-default.wav and $demo/demo-tiny-monster.wav from $demo/demo-input.wav"

# What the processor does, measured: plots (PNG) with their numbers (CSV), and the manual.
"$build/tools/morvane-analyze" "$demo/plots" > /dev/null
echo "Measured plots and tables: $demo/plots/*.png and *.csv"
if [ -f "$build/docs/Morvane_Manual.pdf" ]; then
    cp "$build/docs/Morvane_Manual.pdf" "$demo/"
    echo "Manual: $demo/Morvane_Manual.pdf (Open Manual... in the plug-in opens the one in $build/docs)"
fi
