#!/usr/bin/env bash
# Puts the embedded fonts into DEST (default build/fonts): Source Sans Pro from the npm registry
# (SIL OFL 1.1) and Liberation Mono from Debian's fonts-liberation2 (SIL OFL 1.1), which stands
# in for the two Courier entries. Nothing is fetched again when they are already there.
set -euo pipefail
dest="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/fonts}"
version=3.6.0
mkdir -p "$dest"

wanted=(SourceSansPro-Regular.otf SourceSansPro-Semibold.otf SourceSansPro-Bold.otf LiberationMono-Regular.ttf LiberationMono-Bold.ttf)
complete=1
for f in "${wanted[@]}"; do [ -s "$dest/$f" ] || complete=0; done
[ "$complete" = 1 ] && exit 0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "source-sans-pro@$version" > /dev/null)
tar -xzf "$work/source-sans-pro-$version.tgz" -C "$work"
for style in Regular Semibold Bold; do
    cp "$work/package/OTF/SourceSansPro-$style.otf" "$work/SourceSansPro-$style.otf.part"
    mv "$work/SourceSansPro-$style.otf.part" "$dest/SourceSansPro-$style.otf"
done
cp "$work/package/LICENSE.md" "$dest/SourceSansPro-LICENSE.md"

liberation=/usr/share/fonts/truetype/liberation2
for style in Regular Bold; do
    cp "$liberation/LiberationMono-$style.ttf" "$dest/LiberationMono-$style.ttf"
done
