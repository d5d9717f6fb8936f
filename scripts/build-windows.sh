#!/usr/bin/env bash
# Cross-builds Morvane for 64-bit Windows with MinGW-w64: the VST3 and CLAP plug-ins, the
# renderer and the test programs that need no display, from the same sources and CMake targets
# as the Linux build, then packs the plug-ins and the renderer into a zip.
#
# Debian ships zlib for MinGW but not expat, libpng or libjpeg, which the shared code links
# (Debian's JUCE uses the system's libraries, not copies of its own): their Debian sources are
# fetched with `apt-get source` and built for Windows once, into the build folder.
#
#   scripts/build-windows.sh            builds into build-windows/ (MORVANE_WINDOWS_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
deps="$build/third-party"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
export PATH="/usr/lib/ccache:$PATH"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# `apt-get source` needs deb-src entries; a machine with deb entries only gets them for the same
# archives.
enable_source_packages() {
    if apt-cache showsrc expat 2>/dev/null | grep -q '^Version:'; then
        return
    fi
    local entries=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        entries="$(sed -n 's/^Types: deb$/Types: deb-src/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^$/p' /etc/apt/sources.list.d/debian.sources)"
        local list=/etc/apt/sources.list.d/morvane-windows-sources.sources
    elif [ -f /etc/apt/sources.list ]; then
        entries="$(sed -n 's/^deb /deb-src /p' /etc/apt/sources.list)"
        local list=/etc/apt/sources.list.d/morvane-windows-sources.list
    fi
    if [ -z "$entries" ]; then
        echo "build-windows: no Debian source entries could be derived from apt's: add deb-src entries for Debian 12 and run again" >&2
        exit 1
    fi
    printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$list" > /dev/null
    "${sudo_cmd[@]}" apt-get update -qq
}

# Unpacks a source package into $deps/src, newest version first: a mirror may list a security
# update whose files it does not hold.
fetch_source() {
    local package="$1"
    local versions
    versions="$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -V -r | uniq)"
    mkdir -p "$deps/src"
    for version in $versions; do
        if (cd "$deps/src" && apt-get source -qq "$package=$version" > /dev/null 2>&1); then
            echo "$package $version"
            return
        fi
    done
    echo "build-windows: could not fetch the Debian source of $package" >&2
    exit 1
}

# Builds a CMake project for Windows into $deps, once.
build_project() {
    local name="$1" source="$2"
    shift 2
    cmake -S "$source" -B "$deps/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps" \
        -DBUILD_SHARED_LIBS=OFF "$@" > "$deps/$name.log"
    # Debian's security fixes to expat test `XML_DTD == 1`, as its autotools build defines it;
    # expat's CMake build defines the macro empty.
    if [ "$name" = expat ]; then
        sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/build/$name/expat_config.h"
    fi
    cmake --build "$deps/build/$name" --target install >> "$deps/$name.log"
}

# Builds a library from the CMake project in a folder of its Debian source package.
build_library() {
    local package="$1" folder="$2"
    shift 2
    local stamp="$deps/$package.built"
    [ -f "$stamp" ] && return
    enable_source_packages
    rm -rf "$deps/src/$package"-* "$deps/src/${package}_"*
    local version
    version="$(fetch_source "$package")"
    local source
    source="$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)"
    build_project "$package" "$source/$folder" "$@"
    # JUCE's JPEG reader includes libjpeg's internal header, which Debian's libjpeg-dev installs,
    # and includes jpeglib.h inside a namespace of its own, after windows.h: `boolean` must be
    # declared there even though windows.h declared it globally (as the same type).
    if [ "$package" = libjpeg-turbo ]; then
        cp "$source/jpegint.h" "$deps/include/"
        sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1 /* declared in the including namespace too */|' "$deps/include/jconfig.h"
    fi
    echo "$version" > "$stamp"
}

# The Linux build's packages (its fonts and tools serve this build too), MinGW-w64, its zlib,
# Wine, and GoogleTest's sources.
bash "$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 googletest
mkdir -p "$deps"
build_library expat expat -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
build_library libpng1.6 . -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
build_library libjpeg-turbo . -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# GoogleTest from the source Debian installs with it (package googletest).
if [ ! -f "$deps/googletest.built" ]; then
    build_project googletest /usr/src/googletest -DBUILD_GMOCK=OFF
    dpkg-query -W -f='${Version}\n' googletest > "$deps/googletest.built"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$deps" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DEigen3_DIR=/usr/share/eigen3/cmake \
    -Dnlohmann_json_DIR=/usr/share/cmake/nlohmann_json \
    -DMORVANE_BUILD_BENCHMARKS=OFF
cmake --build "$build"
cmake --build "$build" --target morvane-windows-zip
echo "build-windows: $(find "$build" -maxdepth 1 -name 'Morvane-*-windows-x64.zip')"
