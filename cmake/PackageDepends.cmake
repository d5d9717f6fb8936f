# Runs inside cpack: the package's Depends are the shared libraries the binaries link
# (dpkg-shlibdeps, as debhelper would run it), and those JUCE opens at run time.
if (NOT CPACK_GENERATOR STREQUAL "DEB")
    return ()
endif ()
find_program (SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps reads debian/control from the folder it runs in; an empty one will do.
file (MAKE_DIRECTORY "${MORVANE_SHLIBDEPS_DIR}/debian")
file (WRITE "${MORVANE_SHLIBDEPS_DIR}/debian/control" "")
execute_process (COMMAND "${SHLIBDEPS}" -O ${MORVANE_PACKAGED_BINARIES}
    WORKING_DIRECTORY "${MORVANE_SHLIBDEPS_DIR}"
    OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if (failed OR NOT found MATCHES "^shlibs:Depends=")
    message (FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif ()
string (REGEX REPLACE "^shlibs:Depends=" "" linked "${found}")
set (CPACK_DEBIAN_PACKAGE_DEPENDS "${linked}, ${MORVANE_RUNTIME_DEPENDS}")
