# cpack -G DEB (from the build tree): morvane_<version>_<arch>.deb, installing under /usr.
# Depends comes from dpkg-shlibdeps (dpkg-dev), run on the built binaries by
# PackageDepends.cmake when cpack starts: CPack's own run of it would also add ldconfig calls
# to the maintainer scripts, because the CLAP plug-in sits in a folder under /usr/lib, and
# nothing here is a shared library the linker should know. JUCE opens the X11 libraries and
# libjack at run time rather than linking them, so those are named here.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME morvane)
set (CPACK_PACKAGE_VENDOR Kestrune)
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "transformer-coupled channel preamplifier (LV2, VST3, CLAP)")
set (CPACK_PACKAGE_DESCRIPTION "Morvane emulates a vintage transformer-coupled channel preamplifier:
gain, drive into an oversampled waveshaper, a switchable high-pass, an HF
shelf, output trim, phase and power switches and a signal lamp.
.
This package holds the LV2, VST3 and CLAP plug-ins, a standalone
application (ALSA and JACK), the command-line renderer and analyser, and
the manual.")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# xz, as Debian packages its own: a third smaller than gzip on these binaries.
set (CPACK_DEBIAN_COMPRESSION_TYPE xz)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrune <${MORVANE_MAINTAINER_EMAIL}>")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrune.example")
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set (MORVANE_RUNTIME_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1")
# "Open Manual..." and the web links go through xdg-open; the standalone plays through JACK
# when libjack is there.
set (CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libjack-jackd2-0 | libjack-0.125")
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")

set (CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/PackageDepends.cmake")
file (GENERATE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" CONTENT "
set (MORVANE_PACKAGED_BINARIES \"$<TARGET_FILE:Morvane_VST3>;$<TARGET_FILE:Morvane_LV2>;$<TARGET_FILE:Morvane_CLAP>;$<TARGET_FILE:Morvane_Standalone>;$<TARGET_FILE:morvane-render>;$<TARGET_FILE:morvane-analyze>\")
set (MORVANE_RUNTIME_DEPENDS \"${MORVANE_RUNTIME_DEPENDS}\")
set (MORVANE_SHLIBDEPS_DIR \"${CMAKE_BINARY_DIR}/shlibdeps\")
include (\"${CMAKE_SOURCE_DIR}/cmake/PackageDepends.cmake\")
")
include (CPack)
