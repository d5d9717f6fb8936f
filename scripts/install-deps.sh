#!/usr/bin/env bash
# Installs what the project needs from Debian 12's archive: with `--demo`, only what the plug-ins,
# the tools and the manual need to build (scripts/demo.sh); otherwise that and everything the
# tests, the package checks and the fuzzers need. Further arguments are more packages
# (scripts/build-windows.sh names the Windows toolchain's).
set -euo pipefail

# Building the plug-ins, the renderer and analyser, the manual, and the demo's input.
packages=(
    cmake ninja-build g++ pkg-config
    juce-modules-source libeigen3-dev libexpat1-dev nlohmann-json3-dev
    lv2-dev dpf-source libebur128-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libgl-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    weasyprint fonts-liberation2 sox
)
# The tests, the package and its checks, the sanitizer and fuzzing builds.
test_packages=(
    ccache liblilv-dev lilv-utils
    poppler-utils dpkg-dev file
    libgtest-dev libbenchmark-dev
    xvfb xauth matchbox-window-manager
    locales valgrind
    help2man bash-completion
    lintian appstream desktop-file-utils devscripts jackd2 x11-utils
    clang libclang-rt-14-dev clang-format
)

if [ "${1:-}" = "--demo" ]; then
    shift
else
    packages+=("${test_packages[@]}")
fi
packages+=("$@")
# The fonts come from the npm registry; a machine without npm gets Debian's.
command -v npm > /dev/null || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
