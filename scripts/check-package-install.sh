#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian checks its own: lintian with no error or
# warning, the AppStream description and the desktop entry valid, every binary hardened. Then
# installs it with apt-get (root or sudo), loads the installed plug-ins from /usr/lib through
# the host tests, and checks the installed manual pages, bash completion and the standalone
# application on JACK. CI runs it after the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > /dev/null
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
package="$work/morvane_${version}_amd64.deb"

# Classification tags (C:) only describe the package; every other kind counts.
lintian --fail-on error,warning,info,pedantic --info --pedantic "$package" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error,warning,info,pedantic --pedantic "$package" > /dev/null 2>&1 \
    || { echo "lintian: the package has tags"; exit 1; }
echo "lintian: no tags"

dpkg-deb -x "$package" "$work/contents"
appstreamcli validate --no-net --pedantic "$work/contents/usr/share/metainfo/com.kestrune.morvane.metainfo.xml"
desktop-file-validate "$work/contents/usr/share/applications/com.kestrune.morvane.desktop"
# Control-flow protection is left out: Debian 12's own start files lack its note, so no binary
# linked on it has one (jackd and lintian's helpers report the same).
binaries=(usr/bin/morvane usr/bin/morvane-render usr/bin/morvane-analyze usr/lib/clap/Morvane.clap
          usr/lib/lv2/Morvane.lv2/Morvane.so usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so)
for binary in "${binaries[@]}"; do
    hardening-check --nocfprotection "$work/contents/$binary"
done

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$package"
MORVANE_TEST_VST3_PATH=/usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux \
MORVANE_TEST_LV2_DIR=/usr/lib/lv2 \
MORVANE_TEST_CLAP_PATH=/usr/lib/clap/Morvane.clap \
MORVANE_TEST_RENDER_PATH=/usr/bin/morvane-render \
    "$root/scripts/with-display.sh" "$build/tests/host/morvane-host-tests" --gtest_brief=1 \
    --gtest_filter='Formats/HostedPlugin.*:Lv2HostTest.*:ClapHostTest.*'
echo "The package installed and its plug-ins load from /usr/lib"

for page in morvane morvane-render morvane-analyze; do
    [ -n "$(man -w "$page")" ] && man --warnings "$page" 2>&1 > /dev/null | (! grep .) \
        || { echo "manual page $page: missing or not clean"; exit 1; }
done
bash "$root/tests/packaging/completion-test.sh" /usr/share/bash-completion/completions /usr/bin/morvane-render /usr/bin/morvane-analyze
"$root/scripts/check-jack.sh" /usr/bin/morvane
