#!/usr/bin/env bash
# Installs the Debian package on this machine with apt-get (root or sudo) and loads the
# installed plug-ins from /usr/lib through the host tests. CI runs it after the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > /dev/null
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$work/morvane_3.0.0_amd64.deb"
MORVANE_TEST_VST3_PATH=/usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux \
MORVANE_TEST_LV2_DIR=/usr/lib/lv2 \
MORVANE_TEST_CLAP_PATH=/usr/lib/clap/Morvane.clap \
MORVANE_TEST_RENDER_PATH=/usr/bin/morvane-render \
    "$root/scripts/with-display.sh" "$build/tests/host/morvane-host-tests" --gtest_brief=1 \
    --gtest_filter='Formats/HostedPlugin.*:Lv2HostTest.*:ClapHostTest.*'
echo "The package installed and its plug-ins load from /usr/lib"
