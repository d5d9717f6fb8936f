# The Windows download: the VST3 bundle (its binary in Contents/x86_64-win), the CLAP, the
# renderer and how to install them (the README's Windows section), in one zip.
set (MORVANE_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/Morvane-${PROJECT_VERSION}-windows-x64.zip")
set (stage "${CMAKE_BINARY_DIR}/windows-zip/Morvane-${PROJECT_VERSION}")
add_custom_command (OUTPUT "${MORVANE_WINDOWS_ZIP}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${stage}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${stage}"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "$<TARGET_FILE_DIR:Morvane_VST3>/../.." "${stage}/Morvane.vst3"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:Morvane_CLAP>" "$<TARGET_FILE:morvane-render>" "${stage}"
    # Stripped of their symbols, as the Linux package's binaries are.
    COMMAND "${CMAKE_STRIP}" --strip-unneeded "${stage}/Morvane.vst3/Contents/x86_64-win/Morvane.vst3" "${stage}/Morvane.clap" "${stage}/$<TARGET_FILE_NAME:morvane-render>"
    COMMAND "${CMAKE_COMMAND}" "-DREADME=${CMAKE_SOURCE_DIR}/README.md" "-DOUTPUT=${stage}/README.txt" -P "${CMAKE_SOURCE_DIR}/cmake/WindowsReadme.cmake"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${MORVANE_WINDOWS_ZIP}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${stage}/.." "${CMAKE_COMMAND}" -E tar cf "${MORVANE_WINDOWS_ZIP}" --format=zip "Morvane-${PROJECT_VERSION}"
    DEPENDS Morvane_VST3 Morvane_CLAP morvane-render "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/cmake/WindowsReadme.cmake"
    COMMENT "Packing the Windows plug-ins and renderer")
add_custom_target (morvane-windows-zip DEPENDS "${MORVANE_WINDOWS_ZIP}")
