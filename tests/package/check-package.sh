#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build tree, its control fields
# and file list checked, unpacked into a temporary root, and the installed VST3, LV2 and CLAP
# loaded from there by the host tests. Usage: check-package.sh BUILD_DIR HOST_TEST_BINARY
set -euo pipefail
build="$1"
host_tests="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$work/morvane_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$work"; exit 1; }

fail=0
field() { dpkg-deb -f "$deb" "$1"; }
expect() { # name value actual
    if [ "$2" != "$3" ]; then echo "FAIL: $1 is '$3', expected '$2'"; fail=1; fi
}
expect Package morvane "$(field Package)"
expect Version "$version" "$(field Version)"
expect Architecture "$(dpkg --print-architecture)" "$(field Architecture)"
[ -n "$(field Maintainer)" ] || { echo "FAIL: no Maintainer"; fail=1; }
[ -n "$(field Description)" ] || { echo "FAIL: no Description"; fail=1; }
for needed in libc6 libstdc++6 libfreetype6 libx11-6; do
    field Depends | grep -q "\b$needed\b" || { echo "FAIL: Depends lacks $needed: $(field Depends)"; fail=1; }
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
for path in /usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so /usr/lib/lv2/Morvane.lv2/Morvane.so \
        /usr/lib/lv2/Morvane.lv2/manifest.ttl /usr/lib/lv2/Morvane.lv2/plugin.ttl /usr/lib/lv2/Morvane.lv2/presets.ttl \
        /usr/lib/clap/Morvane.clap /usr/bin/morvane /usr/bin/morvane-render /usr/bin/morvane-analyze \
        /usr/share/applications/com.kestrune.morvane.desktop /usr/share/icons/hicolor/256x256/apps/com.kestrune.morvane.png \
        /usr/share/doc/morvane/Morvane_Manual.pdf; do
    grep -qx "$path" "$work/files" || { echo "FAIL: the package lacks $path"; fail=1; }
done
if grep -E '^/usr/(lib|bin)/.*(test|bench|fuzz|lv2-turtle|artwork|snapshot)' "$work/files"; then
    echo "FAIL: development files in the package"; fail=1
fi
[ "$fail" = 0 ] || exit 1

root="$work/root"
dpkg -x "$deb" "$root"
MORVANE_TEST_VST3_PATH="$root/usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux" \
MORVANE_TEST_LV2_DIR="$root/usr/lib/lv2" \
MORVANE_TEST_CLAP_PATH="$root/usr/lib/clap/Morvane.clap" \
MORVANE_TEST_RENDER_PATH="$root/usr/bin/morvane-render" \
    "$host_tests" --gtest_brief=1 --gtest_filter='Formats/HostedPlugin.ContractAsTheHostSeesIt/*:Formats/HostedPlugin.ProcessesExactlyWhatTheRendererComputes/*:Lv2HostTest.*:ClapHostTest.*'
