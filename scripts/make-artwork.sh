#!/usr/bin/env bash
# Redraws the committed pictures and icons under resources/ with tools/artwork.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

# The build embeds these files, so each must exist before it configures; a missing one starts
# out empty and is drawn below.
for name in About.png KestruneIcon.icns KestruneIcon.ico Background.png ButtonHP.png ButtonIn.png ButtonPhase.png \
            SignalLED.png; do
    [ -e "$root/resources/plugin/$name" ] || { mkdir -p "$root/resources/plugin"; : > "$root/resources/plugin/$name"; }
done
for name in KestruneFolderIcon.ico KestruneIcon.ico banner.png settings.png source_sans_pro.glyphs; do
    [ -e "$root/resources/common/$name" ] || { mkdir -p "$root/resources/common"; : > "$root/resources/common/$name"; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target morvane-artwork
"$build/tools/artwork/morvane-artwork" "$root/resources" "$build/fonts"
echo "Pictures and icons written under $root/resources"
