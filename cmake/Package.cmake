# cpack -G DEB (from the build tree): morvane_<version>_<arch>.deb, installing under /usr, its
# Depends computed from the binaries by dpkg-shlibdeps (dpkg-dev). JUCE opens the X11 libraries
# at run time rather than linking them, so those the editor needs are named here.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME morvane)
set (CPACK_PACKAGE_VENDOR Kestrune)
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "Transformer-coupled channel preamplifier (LV2, VST3, CLAP plug-ins)")
set (CPACK_PACKAGE_DESCRIPTION "Morvane emulates a vintage transformer-coupled channel preamplifier: gain,\n\
drive into an oversampled waveshaper, a switchable high-pass, an HF shelf,\n\
output trim, phase and power switches and a signal lamp. This package holds\n\
the LV2, VST3 and CLAP plug-ins, a standalone application, the command-line\n\
renderer and analyser, and the manual.")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrune <support@kestrune.example>")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrune.example")
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1")
include (CPack)
