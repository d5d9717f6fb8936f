#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need, from Debian 12's archive, and the
# packages named as arguments (scripts/build-windows.sh names the Windows toolchain's).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source libeigen3-dev libexpat1-dev nlohmann-json3-dev
    lv2-dev liblilv-dev lilv-utils dpf-source
    weasyprint poppler-utils dpkg-dev file
    libgtest-dev libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libgl-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    sox xvfb xauth matchbox-window-manager
    locales valgrind
    help2man bash-completion libjack-jackd2-dev
    lintian appstream desktop-file-utils devscripts jackd2 x11-utils
    fonts-liberation2
    clang libclang-rt-14-dev
)

packages+=("$@")
missing=()
# The fonts come from the npm registry; a machine without npm gets Debian's.
command -v npm > /dev/null || packages+=(nodejs npm)

for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
