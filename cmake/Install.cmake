# cmake --install: every artefact where Linux hosts and desktops look, under the prefix
# (/usr/local by default, /usr in the package). Plug-in folders are lib/<format>, never the
# multiarch library folder: that is where hosts search. Binaries are installed as targets, so
# that `cmake --install --strip` and the package strip them.
set (MORVANE_ARTEFACT_DIR "${CMAKE_BINARY_DIR}/Morvane_artefacts/${CMAKE_BUILD_TYPE}")

install (TARGETS Morvane_VST3 LIBRARY DESTINATION lib/vst3/Morvane.vst3/Contents/x86_64-linux)
install (TARGETS Morvane_LV2 LIBRARY DESTINATION lib/lv2/Morvane.lv2)
install (FILES
    "${MORVANE_ARTEFACT_DIR}/LV2/Morvane.lv2/manifest.ttl"
    "${MORVANE_ARTEFACT_DIR}/LV2/Morvane.lv2/plugin.ttl"
    "${MORVANE_ARTEFACT_DIR}/LV2/Morvane.lv2/presets.ttl"
    DESTINATION lib/lv2/Morvane.lv2)
install (TARGETS Morvane_CLAP LIBRARY DESTINATION lib/clap)

install (TARGETS morvane-render morvane-analyze RUNTIME DESTINATION bin)
# The standalone application is built as "Morvane"; commands are lower case.
install (TARGETS Morvane_Standalone RUNTIME DESTINATION bin)
install (CODE "file (RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/Morvane\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/morvane\")")

install (FILES "${CMAKE_SOURCE_DIR}/packaging/com.kestrune.morvane.desktop" DESTINATION share/applications)
install (FILES "${CMAKE_SOURCE_DIR}/packaging/com.kestrune.morvane.metainfo.xml" DESTINATION share/metainfo)
install (FILES
    "${CMAKE_SOURCE_DIR}/packaging/bash-completion/morvane-render"
    "${CMAKE_SOURCE_DIR}/packaging/bash-completion/morvane-analyze"
    DESTINATION share/bash-completion/completions)

set (MORVANE_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
add_custom_command (OUTPUT "${MORVANE_ICON_DIR}/256x256/apps/com.kestrune.morvane.png"
    COMMAND morvane-icons "${MORVANE_ICON_DIR}" com.kestrune.morvane
    DEPENDS morvane-icons
    COMMENT "Drawing the application icons")
add_custom_target (morvane-install-icons ALL DEPENDS "${MORVANE_ICON_DIR}/256x256/apps/com.kestrune.morvane.png")
install (DIRECTORY "${MORVANE_ICON_DIR}/" DESTINATION share/icons/hicolor)

include (cmake/ManualPages.cmake)

# Debian's documentation rules: the copyright file as it is, the changelog compressed.
set (MORVANE_CHANGELOG_GZ "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command (OUTPUT "${MORVANE_CHANGELOG_GZ}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND gzip -9 -n -c "${CMAKE_SOURCE_DIR}/packaging/changelog" > "${MORVANE_CHANGELOG_GZ}"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog"
    COMMENT "Compressing the changelog")
add_custom_target (morvane-changelog ALL DEPENDS "${MORVANE_CHANGELOG_GZ}")
install (FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" "${MORVANE_CHANGELOG_GZ}" DESTINATION share/doc/morvane)

if (TARGET morvane-manual)
    install (FILES "${MORVANE_MANUAL_PDF}" DESTINATION share/doc/morvane)
endif ()
