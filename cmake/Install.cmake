# cmake --install: every artefact where Linux hosts and desktops look, under the prefix
# (/usr/local by default, /usr in the package). Plug-in folders are lib/<format>, never the
# multiarch library folder: that is where hosts search.
set (MORVANE_ARTEFACT_DIR "${CMAKE_BINARY_DIR}/Morvane_artefacts/${CMAKE_BUILD_TYPE}")

install (DIRECTORY "${MORVANE_ARTEFACT_DIR}/VST3/Morvane.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install (TARGETS Morvane_LV2 LIBRARY DESTINATION lib/lv2/Morvane.lv2)
install (FILES
    "${MORVANE_ARTEFACT_DIR}/LV2/Morvane.lv2/manifest.ttl"
    "${MORVANE_ARTEFACT_DIR}/LV2/Morvane.lv2/plugin.ttl"
    "${MORVANE_ARTEFACT_DIR}/LV2/Morvane.lv2/presets.ttl"
    DESTINATION lib/lv2/Morvane.lv2)
install (TARGETS Morvane_CLAP LIBRARY DESTINATION lib/clap)

install (TARGETS morvane-render morvane-analyze RUNTIME DESTINATION bin)
install (PROGRAMS "$<TARGET_FILE:Morvane_Standalone>" DESTINATION bin RENAME morvane)
install (FILES "${CMAKE_SOURCE_DIR}/packaging/com.kestrune.morvane.desktop" DESTINATION share/applications)

set (MORVANE_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
add_custom_command (OUTPUT "${MORVANE_ICON_DIR}/256x256/apps/com.kestrune.morvane.png"
    COMMAND morvane-icons "${MORVANE_ICON_DIR}" com.kestrune.morvane
    DEPENDS morvane-icons
    COMMENT "Drawing the application icons")
add_custom_target (morvane-install-icons ALL DEPENDS "${MORVANE_ICON_DIR}/256x256/apps/com.kestrune.morvane.png")
install (DIRECTORY "${MORVANE_ICON_DIR}/" DESTINATION share/icons/hicolor)

if (TARGET morvane-manual)
    install (FILES "${MORVANE_MANUAL_PDF}" DESTINATION share/doc/morvane)
endif ()
